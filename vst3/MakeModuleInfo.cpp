// Writes the module's description, Contents/Resources/moduleinfo.json, from the classes the
// factory offers: hosts that read it know the plug-ins without loading the binary.
// Usage: quavelle_vst3_moduleinfo FILE

#include "formats/PluginIdentity.h"
#include "vst3/PluginClasses.h"
#include "vst3/interfaces/PluginFactory.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace Quavelle;
using namespace Quavelle::VST3;

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters of escape and the terminator fit in the eight.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// 32 hexadecimal digits, as the format writes a class ID.
std::string hexOf(const Uid& uid) {
    std::string hex;
    for (const char byte : uid.bytes) {
        char digits[3];
        // Without the cast a negative char would be widened with its sign, and a byte such as 0xAB
        // would print as FFFFFFAB, cut to "FF" by the buffer.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

// The "|"-separated subcategories as a list.
std::string listOf(std::string_view subCategories) {
    std::string list = "[";
    for (std::size_t start = 0; start < subCategories.size();) {
        // The last part has no bar after it: find then gives npos, which min turns into the end of
        // the text. "Fx|Modulation" yields 0 to 2, then 3 to 13, and start becomes 14, which ends
        // the loop. Empty text gives "[]".
        const std::size_t end = std::min(subCategories.find('|', start), subCategories.size());
        // A size above 1 means that an entry already follows the opening bracket, so a comma is
        // due.
        list += (list.size() > 1 ? ", " : "") + quoted(subCategories.substr(start, end - start));
        start = end + 1;
    }
    return list + "]";
}

std::string moduleInfo() {
    std::ostringstream out;
    out << "{\n"
        << "  \"Name\": " << quoted(Identity::kProjectName) << ",\n"
        << "  \"Version\": " << quoted(PluginClasses::version()) << ",\n"
        << "  \"Factory Info\": {\n"
        << "    \"Vendor\": " << quoted(Identity::kMaintainerName) << ",\n"
        << "    \"URL\": " << quoted(Identity::kHomepage) << ",\n"
        << "    \"E-Mail\": " << quoted(std::string("mailto:") + Identity::kMaintainerEmail)
        << ",\n"
        << "    \"Flags\": {\n"
        << "      \"Unicode\": true,\n"
        << "      \"Classes Discardable\": false,\n"
        << "      \"Component Non Discardable\": false\n"
        << "    }\n"
        << "  },\n"
        << "  \"Compatibility\": [],\n"
        << "  \"Classes\": [\n";
    const auto classes = PluginClasses::all();
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const PluginClass& entry = classes[i];
        // Flags and cardinality are written as bare numbers, the other scalar fields as strings.
        // The comma is left off after the last class because JSON allows no trailing one.
        out << "    {\n"
            << "      \"CID\": " << quoted(hexOf(entry.uid)) << ",\n"
            << "      \"Category\": " << quoted(entry.category) << ",\n"
            << "      \"Name\": " << quoted(entry.name) << ",\n"
            << "      \"Vendor\": " << quoted(Identity::kMaintainerName) << ",\n"
            << "      \"Version\": " << quoted(PluginClasses::version()) << ",\n"
            << "      \"SDKVersion\": " << quoted(PluginClasses::sdkVersion()) << ",\n"
            << "      \"Sub Categories\": " << listOf(entry.subCategories) << ",\n"
            << "      \"Class Flags\": " << entry.classFlags << ",\n"
            << "      \"Cardinality\": " << PClassInfo::kManyInstances << ",\n"
            << "      \"Snapshots\": []\n"
            << "    }" << (i + 1 < classes.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
    return out.str();
}

} // namespace

// Exits with 2 for wrong usage, 1 when the file cannot be written and 0 on success, so a build
// step can tell that it failed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quavelle_vst3_moduleinfo FILE\n";
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << moduleInfo();
    // Closing flushes what is still buffered. A failed open, write or flush each leaves the stream
    // in a failed state, so the single check has to come after this.
    file.close();
    if (!file) {
        std::cerr << "quavelle_vst3_moduleinfo: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
