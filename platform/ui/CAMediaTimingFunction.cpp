#include <QuartzCore/CAMediaTimingFunction.h>

#include <string_view>

std::shared_ptr<CAMediaTimingFunction>
CAMediaTimingFunction::functionWithName(const std::string& name) {
    for (std::string_view known :
         {kCAMediaTimingFunctionLinear, kCAMediaTimingFunctionEaseIn, kCAMediaTimingFunctionEaseOut,
          kCAMediaTimingFunctionEaseInEaseOut, kCAMediaTimingFunctionDefault}) {
        if (name == known) {
            auto function = alloc<CAMediaTimingFunction>();
            function->name_ = name;
            return function;
        }
    }
    return nullptr;
}

const std::string& CAMediaTimingFunction::name() const {
    return name_;
}
