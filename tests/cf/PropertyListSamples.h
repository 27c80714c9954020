#pragma once

#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <vector>

// Property lists and raw property list bytes shared by the property list tests.

// A saved-state-like dictionary holding every property list type, nested.
CFRef<CFDictionaryRef> makeSampleState();

CFRef<CFDataRef> makeData(const std::string& bytes);

// +1 property list read from `bytes`, or null; `error` receives the error when asked for.
CFRef<CFPropertyListRef> readPropertyList(const std::string& bytes,
                                          CFPropertyListFormat* format = nullptr,
                                          CFRef<CFErrorRef>* error = nullptr,
                                          CFOptionFlags options = kCFPropertyListImmutable);

std::string bytesOf(CFDataRef data);

// A "bplist00" file with 4-byte offsets and 2-byte object references around `objects`.
std::string binaryPlist(const std::vector<std::string>& objects, unsigned top);

// A binary array object referring to the given object indices.
std::string binaryArray(const std::vector<unsigned>& refs);
