#include <QuartzCore/CATextLayer.h>

std::shared_ptr<CATextLayer> CATextLayer::layer() {
    return alloc<CATextLayer>();
}

const std::string& CATextLayer::string() const {
    return string_;
}

void CATextLayer::setString(std::string string) {
    string_ = std::move(string);
    recordChange("string");
}

std::shared_ptr<NSFont> CATextLayer::font() const {
    return font_;
}

void CATextLayer::setFont(std::shared_ptr<NSFont> font) {
    font_ = std::move(font);
    recordChange("font");
}

CGFloat CATextLayer::fontSize() const {
    return fontSize_;
}

void CATextLayer::setFontSize(CGFloat size) {
    fontSize_ = size;
    recordChange("fontSize");
}

CGColorRef CATextLayer::foregroundColor() const {
    return foregroundColor_;
}

void CATextLayer::setForegroundColor(CGColorRef color) {
    foregroundColor_ = std::move(color);
    recordChange("foregroundColor");
}

const std::string& CATextLayer::alignmentMode() const {
    return alignmentMode_;
}

void CATextLayer::setAlignmentMode(std::string mode) {
    alignmentMode_ = std::move(mode);
    recordChange("alignmentMode");
}
