#pragma once

#include "vst3/interfaces/Base.h"

// A plug-in's view in a window of the host's (its frame).
namespace Quavelle::VST3 {

// On Linux the parent a host gives attached is an X11 window's ID.
inline constexpr char kPlatformTypeX11EmbedWindowID[] = "X11EmbedWindowID";

// In pixels.
struct ViewRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) noexcept = 0;
    virtual tresult attached(void* parent, FIDString type) noexcept = 0;
    virtual tresult removed() noexcept = 0;
    virtual tresult onWheel(float distance) noexcept = 0;
    virtual tresult onKeyDown(char16 key, std::int16_t keyCode,
                              std::int16_t modifiers) noexcept = 0;
    virtual tresult onKeyUp(char16 key, std::int16_t keyCode, std::int16_t modifiers) noexcept = 0;
    virtual tresult getSize(ViewRect* size) noexcept = 0;
    virtual tresult onSize(ViewRect* newSize) noexcept = 0;
    virtual tresult onFocus(TBool state) noexcept = 0;
    virtual tresult setFrame(IPlugFrame* frame) noexcept = 0;
    virtual tresult canResize() noexcept = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

protected:
    ~IPlugView() = default;
};

// The host's window around a view; on Linux it also offers the host's run loop (IRunLoop).
class IPlugFrame : public FUnknown {
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

protected:
    ~IPlugFrame() = default;
};

// Pixels per point, from the host, for a view that draws at any scale.
class IPlugViewContentScaleSupport : public FUnknown {
public:
    virtual tresult setContentScaleFactor(float factor) noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

protected:
    ~IPlugViewContentScaleSupport() = default;
};

static_assert(sizeof(ViewRect) == 16);

} // namespace Quavelle::VST3
