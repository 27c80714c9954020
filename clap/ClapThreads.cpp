/*
 * Answers the thread questions through the host's check once it is set, and by the fallback rule
 * until then.
 */
#include "clap/ClapThreads.h"

namespace Quavelle::Clap {

void ClapThreads::useHostCheck(const HostThreadCheck* check) {
    // An incomplete check is ignored, so neither function needs testing later.
    if (check != nullptr && check->isMainThread != nullptr && check->isAudioThread != nullptr)
        check_ = check;
}

bool ClapThreads::onMainThread() const {
    return check_ != nullptr ? check_->isMainThread(host_) : std::this_thread::get_id() == main_;
}

bool ClapThreads::onAudioThread() const {
    return check_ != nullptr ? check_->isAudioThread(host_) : true;
}

} // namespace Quavelle::Clap
