#pragma once

#include <cstddef>
#include <span>

namespace Quavelle::Clap {

// A file the binary carries as bytes: the pedal artwork, drawn at build time.
struct EmbeddedResource {
    const char* fileName = ""; // "name.type", as a bundle's resource folder would name it
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

// Defined in the source the build generates from the files (EmbedResources.cmake).
std::span<const EmbeddedResource> embeddedResources();

} // namespace Quavelle::Clap
