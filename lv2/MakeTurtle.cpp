// Build-time tool: writes the bundle's Turtle files from the parameter table, the port layout
// and the presets, so the LV2 description cannot disagree with the component or the code.
// Usage: quavelle_lv2_turtle OUTPUT_FOLDER

#include "lv2/LV2Identity.h"
#include "lv2/PortLayout.h"
#include "params/FactoryPresets.h"
#include "params/ParamInfo.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace Quavelle;
using namespace Quavelle::LV2;

constexpr char kPrefixes[] = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

constexpr char kDescriptionFile[] = "Quavelle.ttl";
constexpr char kPresetFile[] = "presets.ttl";

// The shortest text that reads back as the same float, always with a decimal point.
std::string decimal(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    std::string result(text, end);
    if (result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

std::string iri(const std::string& uri) {
    return "<" + uri + ">";
}

std::string presetURI(const PluginVariant& variant, const FactoryPreset& preset) {
    return std::string(kURIBase) + "/preset/" + variant.uriSuffix + "/" + preset.slug;
}

std::string unitOf(const ParamInfo& info) {
    return info.unit == ParamUnit::kHertz ? " ;\n        units:unit units:hz" : "";
}

std::string propertiesOf(const ParamInfo& info) {
    std::string properties;
    if (info.toggled)
        properties += " ;\n        lv2:portProperty lv2:toggled";
    if (info.logarithmic)
        properties += " ;\n        lv2:portProperty pprops:logarithmic";
    return properties;
}

void writeControlPort(std::ostream& out, std::uint32_t index, const ParamInfo& info) {
    out << "    a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol \"" << info.identifier << "\" ;\n"
        << "        lv2:name \"" << info.name << "\" ;\n"
        << "        lv2:default " << decimal(info.defaultValue) << " ;\n"
        << "        lv2:minimum " << decimal(info.min) << " ;\n"
        << "        lv2:maximum " << decimal(info.max) << unitOf(info) << propertiesOf(info);
}

void writeAudioPort(std::ostream& out, const char* direction, std::uint32_t index,
                    const char* symbol, const char* name) {
    out << "    a lv2:" << direction << " , lv2:AudioPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol \"" << symbol << "\" ;\n"
        << "        lv2:name \"" << name << "\"";
}

std::string inputName(const PluginVariant& variant, std::uint32_t channel) {
    if (variant.audioInputs == 1)
        return "In";
    return channel == 0 ? "In Left" : "In Right";
}

void writePlugin(std::ostream& out, const PluginVariant& variant) {
    out << iri(pluginURI(variant)) << "\n"
        << "    a lv2:Plugin , lv2:ChorusPlugin ;\n"
        << "    doap:name \"" << variant.name << "\" ;\n"
        << "    lv2:minorVersion " << kMinorVersion << " ;\n"
        << "    lv2:microVersion " << kMicroVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    ui:ui " << iri(uiURI()) << " ;\n"
        << "    lv2:port [\n";
    for (std::uint32_t id = 0; id < kParamCount; ++id) {
        writeControlPort(out, id, kParamInfos[id]);
        out << "\n    ] , [\n";
    }
    out << "    a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << kEnabledPort << " ;\n"
        << "        lv2:symbol \"" << kEnabledSymbol << "\" ;\n"
        << "        lv2:name \"Enabled\" ;\n"
        << "        lv2:designation lv2:enabled ;\n"
        << "        lv2:default 1 ;\n"
        << "        lv2:minimum 0 ;\n"
        << "        lv2:maximum 1 ;\n"
        << "        lv2:portProperty lv2:toggled";
    for (std::uint32_t channel = 0; channel < variant.audioInputs; ++channel) {
        out << "\n    ] , [\n";
        writeAudioPort(out, "InputPort", kFirstAudioInputPort + channel,
                       audioInputSymbol(variant, channel), inputName(variant, channel).c_str());
    }
    for (std::uint32_t channel = 0; channel < kAudioOutputs; ++channel) {
        out << "\n    ] , [\n";
        writeAudioPort(out, "OutputPort", firstAudioOutputPort(variant) + channel,
                       kOutputSymbols[channel], channel == 0 ? "Out Left" : "Out Right");
    }
    out << "\n    ] .\n\n";
}

void writeUI(std::ostream& out) {
    out << iri(uiURI()) << "\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , ui:idleInterface , opts:options ,"
           " urid:map ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    opts:supportedOption ui:scaleFactor .\n";
}

void writeDescription(std::ostream& out) {
    out << kPrefixes;
    for (const PluginVariant& variant : kVariants)
        writePlugin(out, variant);
    writeUI(out);
}

void writePresets(std::ostream& out) {
    out << kPrefixes;
    for (const PluginVariant& variant : kVariants) {
        for (const FactoryPreset& preset : kFactoryPresets) {
            out << iri(presetURI(variant, preset)) << "\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo " << iri(pluginURI(variant)) << " ;\n"
                << "    rdfs:label \"" << preset.label << "\" ;\n"
                << "    lv2:port [\n";
            for (std::uint32_t id = 0; id < kParamCount; ++id) {
                out << "        lv2:symbol \"" << kParamInfos[id].identifier << "\" ;\n"
                    << "        pset:value " << decimal(preset.values[id]) << "\n"
                    << (id + 1 < kParamCount ? "    ] , [\n" : "    ] .\n\n");
            }
        }
    }
}

void writeManifest(std::ostream& out) {
    out << kPrefixes;
    for (const PluginVariant& variant : kVariants)
        out << iri(pluginURI(variant)) << "\n"
            << "    a lv2:Plugin ;\n"
            << "    lv2:binary <" << kDSPBinary << "> ;\n"
            << "    rdfs:seeAlso <" << kDescriptionFile << "> .\n\n";
    out << iri(uiURI()) << "\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <" << kUIBinary << "> ;\n"
        << "    rdfs:seeAlso <" << kDescriptionFile << "> .\n\n";
    for (const PluginVariant& variant : kVariants)
        for (const FactoryPreset& preset : kFactoryPresets)
            out << iri(presetURI(variant, preset)) << "\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo " << iri(pluginURI(variant)) << " ;\n"
                << "    rdfs:seeAlso <" << kPresetFile << "> .\n\n";
}

bool writeFile(const std::string& path, void (*write)(std::ostream&)) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    write(file);
    file.close();
    if (!file) {
        std::fprintf(stderr, "quavelle_lv2_turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quavelle_lv2_turtle OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool written = writeFile(folder + "/manifest.ttl", writeManifest) &&
                         writeFile(folder + "/" + kDescriptionFile, writeDescription) &&
                         writeFile(folder + "/" + kPresetFile, writePresets);
    return written ? 0 : 1;
}
