#pragma once

#include "clap/abi/ClapExtensions.h"
#include "formats/EmbeddedEditor.h"

#include <memory>

namespace Quavelle::Clap {

class ClapPlugin;

// The pedal editor as a CLAP GUI: the shared embedded editor in the host's X11 window (never
// floating), at the scale the host sets before it gives the window. The host's timer and the
// X connection's descriptor turning readable drive it; on each turn the knobs follow the core's
// values (the host's automation, a restored state). Main thread only: any other call answers
// false and changes nothing.
class ClapGui {
public:
    // How often the host's timer drives the editor: its animations' frame rate.
    static constexpr std::uint32_t kIdlePeriodMs = 16;

    explicit ClapGui(ClapPlugin& plugin) : plugin_(plugin) {}
    ~ClapGui();
    ClapGui(const ClapGui&) = delete;
    ClapGui& operator=(const ClapGui&) = delete;

    // From the plug-in's init: the host's timers and descriptors.
    void init();

    bool isApiSupported(const char* api, bool isFloating) const;
    bool preferredApi(const char** api, bool* isFloating) const;
    // Needs the host's timers, without which nothing would draw.
    bool create(const char* api, bool isFloating);
    void destroy();
    // Before the window is given; later the size is fixed.
    bool setScale(double scale);
    bool size(std::uint32_t* width, std::uint32_t* height) const;
    // The panel has one size: a request for another is refused.
    bool setSize(std::uint32_t width, std::uint32_t height) const;
    bool setParent(const Window* window);
    bool shown() const;

    void onTimer(Id timerId);
    void onFd(int fd);

private:
    bool callable() const;
    void idle();
    void followCore();

    ClapPlugin& plugin_;
    const HostTimerSupport* timers_ = nullptr;
    const HostPosixFdSupport* descriptors_ = nullptr;
    bool created_ = false;
    double scale_ = 1;
    std::unique_ptr<EmbeddedEditor> editor_;
    Id timerId_ = kInvalidId;
    int fd_ = -1;
};

} // namespace Quavelle::Clap
