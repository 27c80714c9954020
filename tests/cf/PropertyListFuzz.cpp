// libFuzzer target: any bytes through the property list reader, and whatever it accepts
// through both writers and back. The binary form must come back equal.
#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  CFDataRef data = CFDataCreate(nullptr, bytes, static_cast<CFIndex>(size));
  CFErrorRef error = nullptr;
  CFPropertyListRef plist =
      CFPropertyListCreateWithData(nullptr, data, kCFPropertyListMutableContainersAndLeaves,
                                   nullptr, &error);
  CFRelease(data);
  if (plist == nullptr) {
    if (error == nullptr) {
      std::abort();  // a failure must say why
    }
    CFRelease(error);
    return 0;
  }
  for (const CFPropertyListFormat format :
       {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
    CFDataRef written = CFPropertyListCreateData(nullptr, plist, format, 0, nullptr);
    if (written == nullptr) {
      continue;  // e.g. a string holding NUL, which libplist cannot store
    }
    CFPropertyListRef back =
        CFPropertyListCreateWithData(nullptr, written, kCFPropertyListImmutable, nullptr, nullptr);
    if (back == nullptr) {
      std::abort();  // what was written must read back
    }
    if (format == kCFPropertyListBinaryFormat_v1_0 && !CFEqual(back, plist)) {
      std::abort();
    }
    CFRelease(back);
    CFRelease(written);
  }
  CFRelease(plist);
  return 0;
}
