# Writes OUTPUT, a C++ source that defines Quavelle::Clap::embeddedResources() with the bytes of
# each file of FILES (a list, separated by '|'), under its file name. Run at build time, after the
# files are drawn: cmake -DOUTPUT=... -DFILES=a.png|b.png -P EmbedResources.cmake
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" length)
  if(length EQUAL 0)
    message(FATAL_ERROR "EmbedResources: ${file} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kResource${index}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${name}\", kResource${index}, sizeof kResource${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated at build time from the pedal artwork: do not edit.
#include \"clap/EmbeddedResource.h\"

namespace Quavelle::Clap {

namespace {

${arrays}
const EmbeddedResource kResources[] = {
${entries}};

} // namespace

std::span<const EmbeddedResource> embeddedResources() {
    return kResources;
}

} // namespace Quavelle::Clap
")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
