#pragma once

#include <Foundation/NSObject.h>

#include <memory>
#include <string>

inline constexpr const char kCAMediaTimingFunctionLinear[] = "linear";
inline constexpr const char kCAMediaTimingFunctionEaseIn[] = "easeIn";
inline constexpr const char kCAMediaTimingFunctionEaseOut[] = "easeOut";
inline constexpr const char kCAMediaTimingFunctionEaseInEaseOut[] = "easeInEaseOut";
inline constexpr const char kCAMediaTimingFunctionDefault[] = "default";

class CAMediaTimingFunction : public NSObject {
public:
    // nullptr for a name that is none of the kCAMediaTimingFunction... names.
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(const std::string& name);

    const std::string& name() const;

private:
    std::string name_;
};
