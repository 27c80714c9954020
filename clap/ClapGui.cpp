/*
 * Embeds the editor panel in a host's X11 window and keeps it running from the host's callbacks.
 * create() only opens a session; the panel itself is made in setParent(), so a scale has to be set
 * between the two. From then on the host's timer, and its descriptor watch where there is one,
 * lead to idle(), which copies the core's values to the panel and lets it work. Calls off the main
 * thread are refused.
 */
#include "clap/ClapGui.h"

#include "clap/ClapBundle.h"
#include "clap/ClapPlugin.h"

#include <cmath>
#include <cstring>

namespace Quavelle::Clap {

namespace {

std::uint32_t pixelsOf(CGFloat points, double scale) {
    return static_cast<std::uint32_t>(std::ceil(points * scale));
}

} // namespace

ClapGui::~ClapGui() {
    destroy();
}

// An extension is kept only if it can both register and unregister, since destroy() has to undo
// whatever setParent() registered.
void ClapGui::init() {
    const auto* timers =
        static_cast<const HostTimerSupport*>(plugin_.hostExtension(kExtTimerSupport));
    if (timers != nullptr && timers->registerTimer != nullptr && timers->unregisterTimer != nullptr)
        timers_ = timers;
    const auto* descriptors =
        static_cast<const HostPosixFdSupport*>(plugin_.hostExtension(kExtPosixFdSupport));
    if (descriptors != nullptr && descriptors->registerFd != nullptr &&
        descriptors->unregisterFd != nullptr)
        descriptors_ = descriptors;
}

bool ClapGui::callable() const {
    return plugin_.threads().onMainThread();
}

bool ClapGui::isApiSupported(const char* api, bool isFloating) const {
    return callable() && api != nullptr && std::strcmp(api, kWindowApiX11) == 0 && !isFloating;
}

bool ClapGui::preferredApi(const char** api, bool* isFloating) const {
    if (!callable() || api == nullptr || isFloating == nullptr)
        return false;
    *api = kWindowApiX11;
    *isFloating = false;
    return true;
}

bool ClapGui::create(const char* api, bool isFloating) {
    // The timer is required because it is what drives the panel when no descriptor is watched.
    if (created_ || timers_ == nullptr || !isApiSupported(api, isFloating))
        return false;
    created_ = true;
    scale_ = 1;
    return true;
}

void ClapGui::destroy() {
    if (!created_ || !callable())
        return;
    // The host stops watching before the editor goes, because the descriptor is that of the
    // editor's own connection. Clearing both fields makes a second call harmless, such as the one
    // from the destructor.
    if (timerId_ != kInvalidId)
        timers_->unregisterTimer(&plugin_.host(), timerId_);
    if (fd_ >= 0)
        descriptors_->unregisterFd(&plugin_.host(), fd_);
    timerId_ = kInvalidId;
    fd_ = -1;
    // Closes a drag's gesture on the way, while the plug-in can still take it.
    editor_.reset();
    created_ = false;
}

bool ClapGui::setScale(double scale) {
    // The editor takes its scale when it is made, so later changes are refused. The range is
    // negated so that NaN fails as well.
    if (!created_ || editor_ || !callable() ||
        !(scale > 0 && scale <= EmbeddedEditor::kLargestScale))
        return false;
    scale_ = scale;
    return true;
}

// Before there is an editor the size is worked out from the panel size and the scale; afterwards
// the editor's real pixel size is given.
bool ClapGui::size(std::uint32_t* width, std::uint32_t* height) const {
    if (!created_ || !callable() || width == nullptr || height == nullptr)
        return false;
    *width = editor_ ? static_cast<std::uint32_t>(editor_->pixelWidth())
                     : pixelsOf(EmbeddedEditor::kPanelSize.width, scale_);
    *height = editor_ ? static_cast<std::uint32_t>(editor_->pixelHeight())
                      : pixelsOf(EmbeddedEditor::kPanelSize.height, scale_);
    return true;
}

// The panel cannot be resized: only the size it already has is accepted.
bool ClapGui::setSize(std::uint32_t width, std::uint32_t height) const {
    std::uint32_t ownWidth = 0, ownHeight = 0;
    return size(&ownWidth, &ownHeight) && width == ownWidth && height == ownHeight;
}

bool ClapGui::setParent(const Window* window) {
    if (!created_ || editor_ || !callable() || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, kWindowApiX11) != 0 || window->x11 == 0)
        return false;
    // The panel reads its artwork and version from the bundle this binary carries.
    ClapBundle::registerOnce();
    EmbeddedEditor::Options options;
    options.parent = window->x11;
    options.scale = scale_;
    // The callbacks hold this object's address, which is sound because the editor is owned here
    // and goes no later than it does.
    options.parameters.write = [this](std::uint32_t id, float value) {
        plugin_.editorWrote(id, value);
    };
    options.parameters.gesture = [this](std::uint32_t id, bool begins) {
        plugin_.editorGesture(id, begins);
    };
    auto editor = EmbeddedEditor::create(std::move(options));
    if (!editor)
        return false;
    Id timerId = kInvalidId;
    // The editor is still a local here, so a failure drops it and leaves the members as they were.
    // An invalid ID counts as failure because destroy() reads that value as no timer.
    if (!timers_->registerTimer(&plugin_.host(), kIdlePeriodMs, &timerId) || timerId == kInvalidId)
        return false;
    editor_ = std::move(editor);
    timerId_ = timerId;
    // Optional: the timer alone drives it where the host watches no descriptors.
    const int fd = editor_->connectionNumber();
    // Set only when the host accepted the descriptor, so destroy() never unregisters one that was
    // not taken.
    if (descriptors_ != nullptr && descriptors_->registerFd(&plugin_.host(), fd, kPosixFdRead))
        fd_ = fd;
    // Gives the panel the current values and a first pass at once, without waiting for the first
    // timer call.
    followCore();
    editor_->idle();
    return true;
}

bool ClapGui::shown() const {
    return created_ && callable();
}

void ClapGui::onTimer(Id timerId) {
    if (editor_ && timerId == timerId_ && callable())
        idle();
}

void ClapGui::onFd(int fd) {
    if (editor_ && fd == fd_ && callable())
        idle();
}

// The panel is not told of changes made elsewhere, such as by the host; it picks them up here, by
// having every value copied at each idle pass.
void ClapGui::followCore() {
    for (std::uint32_t id = 0; id < kCoreValueCount; ++id)
        editor_->setValue(id, plugin_.core().value(id));
}

void ClapGui::idle() {
    followCore();
    editor_->idle();
}

} // namespace Quavelle::Clap
