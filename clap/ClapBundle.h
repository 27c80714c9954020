#pragma once

namespace Quavelle::Clap {

// A CLAP plug-in is one file, and the panel finds its artwork and version through the bundle
// that holds its code: this binary registers itself as that bundle, with the Info dictionary
// and the artwork it carries, so nothing beside the file is needed.
class ClapBundle {
public:
    // Main thread; the first call registers, later ones find it registered.
    static void registerOnce();
};

} // namespace Quavelle::Clap
