/*
 * Decides whether text is an acceptable XML property list by running a recursive-descent parser
 * that builds no tree. After a test for NUL characters, one XmlCheck object moves a single cursor
 * through the prologue, the root element, its nested values and on to the end of the text. Leaf
 * elements yield a raw view of their content, which the free functions test against the form their
 * type requires. A failure is final: false is passed straight up and the cursor is not restored,
 * so an XmlCheck object serves for one run.
 */
#include "cf/PropertyListXmlCheck.h"

#include "cf/PropertyListLimits.h"

#include <cstdint>

namespace Quavelle::CF::Plist {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes an optional sign, then decimal digits or 0x with hex digits, so "-0x10" passes. A bare
// "0x" fails: the prefix is stripped only when something follows it, and 'x' is no decimal digit.
bool isInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    // Magnitude limit of a signed 64-bit value: 2^63 - 1, or 2^63 when negative.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t value = 0;
    for (const char c : text) {
        unsigned digit;
        if (isDigit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && isHexDigit(c)) {
            // Setting bit 0x20 folds upper case to lower: 'B' (0x42) becomes 'b' (0x62), which
            // gives 11.
            digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
        } else {
            return false;
        }
        // Tests before multiplying, so `value` cannot wrap. With the positive limit
        // 9223372036854775807 and 922337203685477580 read so far, a final 7 still fits, but for an
        // 8 the quotient drops to 922337203685477579 and the text is refused.
        if (value > (limit - digit) / base) {
            return false;
        }
        value = value * base + digit;
    }
    return true;
}

bool isReal(std::string_view text) {
    text = trimmed(text);
    // Compared before the sign is stripped, so "-nan" fails while "-inf" passes.
    if (text == "nan" || text == "NaN") {
        return true;
    }
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    if (text == "infinity" || text == "inf") {
        return true;
    }
    std::size_t pos = 0;
    std::size_t digits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
            ++digits;
        }
    }
    // Digits on either side of the point are enough: "1." and ".5" pass, "." and empty text do
    // not.
    if (digits == 0) {
        return false;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
            ++pos;
        }
        const std::size_t exponentStart = pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
        }
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" fail.
        if (pos == exponentStart) {
            return false;
        }
    }
    return pos == text.size();
}

// YYYY-MM-DDTHH:MM:SSZ
bool isDate(std::string_view text) {
    text = trimmed(text);
    static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kPattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A 'd' in the pattern stands for any digit; every other pattern character must match
        // itself. The equal sizes checked above keep both indexes in range.
        if (kPattern[i] == 'd' ? !isDigit(text[i]) : text[i] != kPattern[i]) {
            return false;
        }
    }
    // Reads the two digits at a fixed offset: in "2024-05-06T07:08:09Z", number(5) is 5 and
    // number(17) is 9. The pattern match has to come first, as this does not check for digits.
    const auto number = [&](std::size_t at) {
        return (text[at] - '0') * 10 + (text[at + 1] - '0');
    };
    // A seconds value of 60 is let through, which leaves room for a leap second.
    return number(5) >= 1 && number(5) <= 12 && number(8) >= 1 && number(8) <= 31 &&
           number(11) <= 23 && number(14) <= 59 && number(17) <= 60;
}

// Whitespace may stand anywhere and is not counted. Once a '=' is seen only more '=' may follow,
// and the total must be a multiple of four: "QQ==" has 2 symbols and 2 pads and passes, "QQ="
// fails. Empty content passes.
bool isBase64(std::string_view text) {
    std::size_t symbols = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        if (isSpace(c)) {
            continue;
        }
        if (c == '=') {
            ++padding;
        } else if (padding == 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                    isDigit(c) || c == '+' || c == '/')) {
            ++symbols;
        } else {
            return false;
        }
    }
    return padding <= 2 && (symbols + padding) % 4 == 0 && (padding == 0 || symbols % 4 != 0);
}

// Character data: no markup, and only the predefined or numeric entities.
bool isCharacterData(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == '<') {
            return false;
        }
        if (text[pos] != '&') {
            continue;
        }
        const std::size_t end = text.find(';', pos);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view entity = text.substr(pos + 1, end - pos - 1);
        // Leaves `pos` on the ';', which the loop increment then steps over.
        pos = end;
        if (entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" ||
            entity == "apos") {
            continue;
        }
        if (entity.size() < 2 || entity.front() != '#') {
            return false;
        }
        const bool hex = entity[1] == 'x';
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        // Eight digits, hex or decimal, always fit in 32 bits, so the sum below cannot wrap past
        // the range check.
        if (digits.empty() || digits.size() > 8) {
            return false;
        }
        std::uint32_t value = 0;
        for (const char c : digits) {
            if (hex ? !isHexDigit(c) : !isDigit(c)) {
                return false;
            }
            value = value * (hex ? 16 : 10) +
                    static_cast<std::uint32_t>(isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        // A reference must name a character that UTF-8 can carry: zero, surrogates and values
        // above U+10FFFF are refused, so "&#xD800;" fails.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

class XmlCheck {
public:
    explicit XmlCheck(std::string_view text) : text_(text) {}

    bool document() {
        // A UTF-8 byte order mark takes three bytes and is accepted only at the very start.
        if (text_.starts_with("\xEF\xBB\xBF")) {
            pos_ = 3;
        }
        skipMisc();
        if (lookingAt("<?xml")) {
            if (!skipPast("?>")) {
                return false;
            }
            skipMisc();
        }
        if (lookingAt("<!DOCTYPE")) {
            // No internal subset: nothing but the '>' may end it.
            const std::size_t end = text_.find('>', pos_);
            if (end == std::string_view::npos) {
                return false;
            }
            const std::string_view doctype = text_.substr(pos_, end - pos_);
            // The search starts at 1 to pass over the '<' of the DOCTYPE itself.
            if (doctype.find_first_of("<[", 1) != std::string_view::npos) {
                return false;
            }
            pos_ = end + 1;
            skipMisc();
        }
        if (!openTag("plist", true) || selfClosing_) {
            return false;
        }
        skipMisc();
        if (!value(0)) {
            return false;
        }
        skipMisc();
        if (!closeTag("plist")) {
            return false;
        }
        skipMisc();
        // Reaching the end matters as much as the closing tag: a second root element or stray text
        // leaves `pos_` short of it.
        return ok_ && pos_ == text_.size();
    }

private:
    bool lookingAt(std::string_view prefix) const { return text_.substr(pos_).starts_with(prefix); }

    // Moves past the terminator, provided no '<' lies between the cursor's own character and it.
    // On failure the cursor stays put.
    bool skipPast(std::string_view terminator) {
        const std::size_t end = text_.find(terminator, pos_);
        if (end == std::string_view::npos ||
            text_.substr(pos_ + 1, end - pos_ - 1).find('<') != std::string_view::npos) {
            return false;
        }
        pos_ = end + terminator.size();
        return true;
    }

    // Whitespace and comments (a comment may hold no '<' of its own).
    void skipMisc() {
        for (;;) {
            while (pos_ < text_.size() && isSpace(text_[pos_])) {
                ++pos_;
            }
            if (!lookingAt("<!--")) {
                return;
            }
            if (!skipPast("-->")) {
                // This function returns nothing, so an unterminated comment is recorded in `ok_`,
                // which makes later openTag and closeTag calls fail.
                ok_ = false;
                return;
            }
        }
    }

    // The name of the element whose start tag begins here, without consuming anything.
    std::string_view peekName() const {
        // End tags, comments, declarations and plain text all give an empty name, which matches no
        // element, so callers need no separate test for them.
        if (!lookingAt("<") || lookingAt("</") || lookingAt("<!") || lookingAt("<?")) {
            return {};
        }
        std::size_t end = pos_ + 1;
        while (end < text_.size() && !isSpace(text_[end]) && text_[end] != '>' &&
               text_[end] != '/') {
            ++end;
        }
        return text_.substr(pos_ + 1, end - pos_ - 1);
    }

    // <name>, <name/> or, with attributes allowed, <name a="v" ...>.
    bool openTag(std::string_view name, bool allowAttributes = false) {
        // Comparing the whole name rather than a prefix keeps <dictionary> from passing as <dict>.
        if (!ok_ || peekName() != name) {
            return false;
        }
        const std::size_t end = text_.find('>', pos_);
        if (end == std::string_view::npos) {
            return false;
        }
        std::string_view inside =
            text_.substr(pos_ + 1 + name.size(), end - pos_ - 1 - name.size());
        // Overwritten by the next start tag, so a caller must read `selfClosing_` before it opens
        // a child.
        selfClosing_ = inside.ends_with('/');
        if (selfClosing_) {
            inside.remove_suffix(1);
        }
        // What follows the name must be empty or begin with whitespace. That refuses <array/x>,
        // whose name ends at the '/'; attributes are otherwise not parsed.
        if (inside.find('<') != std::string_view::npos ||
            (!allowAttributes && !trimmed(inside).empty()) ||
            (!inside.empty() && !isSpace(inside.front()))) {
            return false;
        }
        pos_ = end + 1;
        return true;
    }

    bool closeTag(std::string_view name) {
        if (!ok_ || !lookingAt("</") || !text_.substr(pos_ + 2).starts_with(name)) {
            return false;
        }
        std::size_t end = pos_ + 2 + name.size();
        while (end < text_.size() && isSpace(text_[end])) {
            ++end;
        }
        // Only whitespace may stand between name and '>', so "</key >" closes a key, while
        // "</keys>" does not.
        if (end >= text_.size() || text_[end] != '>') {
            return false;
        }
        pos_ = end + 1;
        return true;
    }

    // The character data of a leaf element, up to its end tag; CDATA sections may not hold '<'.
    bool leafContent(std::string_view name, std::string_view& content) {
        // No end tag follows <string/>, so none is looked for. The empty content still goes
        // through the type checks: <data/> passes and <integer/> fails.
        if (selfClosing_) {
            content = {};
            return true;
        }
        const std::size_t start = pos_;
        std::size_t end = pos_;
        // Steps over CDATA sections until it meets a '<' that opens something else, which closeTag
        // then requires to be this element's end tag. A child element inside a leaf therefore
        // fails.
        for (;;) {
            end = text_.find('<', end);
            if (end == std::string_view::npos) {
                return false;
            }
            if (!text_.substr(end).starts_with("<![CDATA[")) {
                break;
            }
            const std::size_t cdataEnd = text_.find("]]>", end);
            // The 9 is the length of "<![CDATA[", so only the section's own text is searched.
            if (cdataEnd == std::string_view::npos ||
                text_.substr(end + 9, cdataEnd - end - 9).find('<') != std::string_view::npos) {
                return false;
            }
            end = cdataEnd + 3;
        }
        // The view is raw, with entities and CDATA markers still in it. A number written as
        // "&#49;" is therefore valid character data but fails isInteger.
        content = text_.substr(start, end - start);
        pos_ = end;
        if (!closeTag(name)) {
            return false;
        }
        // libplist decodes the entities, and refuses unknown ones, inside and outside CDATA.
        return content.find("<![CDATA[") != std::string_view::npos || isCharacterData(content);
    }

    bool value(std::size_t depth) {
        const std::string_view name = peekName();
        if (name == "dict" || name == "array") {
            // An outermost container arrives with depth 0 and counts as one level. Refusing before
            // descending also bounds this function's recursion.
            if (depth + 1 > kMaxDepth || !openTag(name)) {
                return false;
            }
            if (selfClosing_) {
                return true;
            }
            skipMisc();
            // Each pass consumes a key and value, or one item, or else returns false, so the loop
            // ends. An unterminated comment ends it through `ok_`.
            while (ok_ && !lookingAt("</")) {
                if (name == "dict") {
                    std::string_view key;
                    if (!openTag("key") || !leafContent("key", key)) {
                        return false;
                    }
                    skipMisc();
                }
                // A key with nothing after it fails here: at "</dict>" peekName returns an empty
                // name, which is no value type.
                if (!value(depth + 1)) {
                    return false;
                }
                skipMisc();
            }
            return closeTag(name);
        }
        if (name == "true" || name == "false") {
            if (!openTag(name)) {
                return false;
            }
            if (selfClosing_) {
                return true;
            }
            // <true></true> may hold whitespace but, unlike a container, no comments.
            while (pos_ < text_.size() && isSpace(text_[pos_])) {
                ++pos_;
            }
            return closeTag(name);
        }
        // Also catches the empty name and a <key> where a value is expected.
        if (name != "string" && name != "integer" && name != "real" && name != "date" &&
            name != "data") {
            return false;
        }
        std::string_view content;
        if (!openTag(name) || !leafContent(name, content)) {
            return false;
        }
        if (name == "integer") {
            return isInteger(content);
        }
        if (name == "real") {
            return isReal(content);
        }
        if (name == "date") {
            return isDate(content);
        }
        if (name == "data") {
            return isBase64(content);
        }
        return true;
    }

    std::string_view text_;
    // Index of the next unread character; it only moves forward.
    std::size_t pos_ = 0;
    bool selfClosing_ = false;
    bool ok_ = true;
};

} // namespace

// The NUL test comes first, so the parser never runs on such text.
bool isWellFormedXml(std::string_view text) {
    // XML has no NUL character, and libplist asserts on a key that holds one.
    return text.find('\0') == std::string_view::npos && XmlCheck(text).document();
}

} // namespace Quavelle::CF::Plist
