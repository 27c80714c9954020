#include <QuartzCore/CAGradientLayer.h>

std::shared_ptr<CAGradientLayer> CAGradientLayer::layer() {
    return alloc<CAGradientLayer>();
}

const std::vector<CGColorRef>& CAGradientLayer::colors() const {
    return colors_;
}

void CAGradientLayer::setColors(std::vector<CGColorRef> colors) {
    colors_ = std::move(colors);
    recordChange("colors");
}

const std::vector<CGFloat>& CAGradientLayer::locations() const {
    return locations_;
}

void CAGradientLayer::setLocations(std::vector<CGFloat> locations) {
    locations_ = std::move(locations);
    recordChange("locations");
}

CGPoint CAGradientLayer::startPoint() const {
    return startPoint_;
}

void CAGradientLayer::setStartPoint(CGPoint point) {
    startPoint_ = point;
    recordChange("startPoint");
}

CGPoint CAGradientLayer::endPoint() const {
    return endPoint_;
}

void CAGradientLayer::setEndPoint(CGPoint point) {
    endPoint_ = point;
    recordChange("endPoint");
}

const std::string& CAGradientLayer::type() const {
    return type_;
}

void CAGradientLayer::setType(std::string type) {
    type_ = std::move(type);
    recordChange("type");
}
