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
#include <iterator>
#include <string>

namespace {

using namespace Quavelle;
using namespace Quavelle::LV2;

// Generates three Turtle files in the folder named on the command line: a manifest that points to
// the other two, a full description of the plug-ins, and the presets. The main function passes one
// writer function per file to a helper that opens the stream, runs the writer and reports failure.
// The writers loop over the plug-in variants and build their text from small helpers for IRIs,
// numbers and port properties. No state is shared except constants, so the files agree because
// they get each IRI from the same function. Each file opens with this prefix block, since Turtle
// prefixes hold only within the document that declares them.
constexpr char kPrefixes[] = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Used both as the name of the file written and as the relative IRI in the manifest's
// rdfs:seeAlso, so the link and the file cannot drift apart.
constexpr char kDescriptionFile[] = "Quavelle.ttl";
constexpr char kPresetFile[] = "presets.ttl";

// The shortest text that reads back as the same float, always with a decimal point.
std::string decimal(float value) {
    // Ample for the shortest form of any float. std::to_chars ignores the locale, so the point is
    // never a comma, and it writes no terminating null, hence the string is built from the end
    // pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    std::string result(text, end);
    // A whole number such as 10.0f comes out as "10" and becomes "10.0", which Turtle reads as a
    // decimal and not an integer; "0.15" stays as it is. Text with an exponent is left alone,
    // because ".0" after an exponent would not be a number.
    if (result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

// Nothing is escaped here, so the text must already be valid inside angle brackets.
std::string iri(const std::string& uri) {
    return "<" + uri + ">";
}

// The manifest and the presets file both name a preset through this function, which is how a host
// joins the two entries. The variant's suffix keeps the same slug, say gentle-doubler, distinct
// for each plug-in.
std::string presetURI(const PluginVariant& variant, const FactoryPreset& preset) {
    return std::string(kURIBase) + "/preset/" + variant.idSuffix + "/" + preset.slug;
}

// The project both plug-ins belong to, and who maintains it.
std::string projectURI() {
    return kHomepage;
}

// The fragment gives the maintainer a node of its own, apart from the project, whose IRI is the
// bare homepage.
std::string maintainerURI() {
    return std::string(kHomepage) + "#maintainers";
}

// A plug-in's port groups: its audio input and output, and the controls in the editor's two
// groups. Group symbols share the ports' namespace, hence the suffix on the controls' groups.
std::string groupURI(const PluginVariant& variant, const std::string& symbol) {
    return pluginURI(variant) + "#" + symbol;
}

constexpr char kInputGroup[] = "input";
constexpr char kOutputGroup[] = "output";

// Gives main_controls and advanced_controls. Without the suffix the second would clash with the
// port of the parameter whose symbol is also "advanced".
std::string controlGroupSymbol(ParamGroup group) {
    return std::string(kParamGroups[static_cast<std::size_t>(group)].identifier) + "_controls";
}

// The text starts with the semicolon that ends the statement before it, so a parameter without a
// unit adds nothing and leaves the Turtle well formed. Rate yields units:hz and Feedback
// units:coef.
std::string unitOf(const ParamInfo& info) {
    return info.lv2Unit != nullptr ? std::string(" ;\n        units:unit units:") + info.lv2Unit
                                   : "";
}

// Each piece brings its own leading semicolon, so any combination can be appended. Turtle lets a
// predicate repeat: Advanced, both toggled and editor-only, gets two lv2:portProperty statements.
std::string propertiesOf(const ParamInfo& info) {
    std::string properties;
    if (info.toggled)
        properties += " ;\n        lv2:portProperty lv2:toggled , lv2:integer";
    if (info.logarithmic)
        properties += " ;\n        lv2:portProperty pprops:logarithmic";
    // The host's automation lanes and generic controls are for the sound.
    if (info.editorOnly)
        properties += " ;\n        lv2:portProperty pprops:notAutomatic , pprops:notOnGUI";
    return properties;
}

// Writes the inside of one port's brackets and leaves the last statement open; the caller adds the
// separator or the closing bracket.
void writeControlPort(std::ostream& out, const PluginVariant& variant, std::uint32_t index,
                      const ParamInfo& info, const char* comment) {
    out << "    a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol \"" << info.identifier << "\" ;\n"
        << "        lv2:name \"" << info.name << "\" ;\n"
        << "        rdfs:comment \"" << comment << "\" ;\n"
        << "        pg:group " << iri(groupURI(variant, controlGroupSymbol(info.group))) << " ;\n"
        << "        lv2:default " << decimal(info.defaultValue) << " ;\n"
        << "        lv2:minimum " << decimal(info.min) << " ;\n"
        << "        lv2:maximum " << decimal(info.max) << unitOf(info) << propertiesOf(info);
}

// The texts in which one audio port differs from another. The designation is a bare name that gets
// its pg: prefix when written.
struct AudioPort {
    const char* symbol = "";
    const char* name = "";
    const char* designation = "";
    const char* comment = "";
};

// With one input the channel does not matter: the port is "in", designated center. Otherwise
// channel 0 is left and any other is right.
AudioPort audioInput(const PluginVariant& variant, std::uint32_t channel) {
    if (variant.audioInputs == 1)
        return {audioInputSymbol(variant, channel), "In", "center",
                "The input, a mono source: the chorus spreads it over both outputs."};
    return channel == 0 ? AudioPort{audioInputSymbol(variant, channel), "In Left", "left",
                                    "The input's left channel."}
                        : AudioPort{audioInputSymbol(variant, channel), "In Right", "right",
                                    "The input's right channel."};
}

// Takes no variant, since the outputs are the same for both plug-ins. The channel indexes a table
// of two symbols, so it must be 0 or 1.
AudioPort audioOutput(std::uint32_t channel) {
    return channel == 0 ? AudioPort{kOutputSymbols[channel], "Out Left", "left",
                                    "The output's left channel."}
                        : AudioPort{kOutputSymbols[channel], "Out Right", "right",
                                    "The output's right channel."};
}

// The direction is InputPort or OutputPort, without its prefix. As with control ports, the last
// statement is left open for the caller to end.
void writeAudioPort(std::ostream& out, const PluginVariant& variant, const char* direction,
                    std::uint32_t index, const AudioPort& port, const char* group) {
    out << "    a lv2:" << direction << " , lv2:AudioPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol \"" << port.symbol << "\" ;\n"
        << "        lv2:name \"" << port.name << "\" ;\n"
        << "        rdfs:comment \"" << port.comment << "\" ;\n"
        << "        pg:group " << iri(groupURI(variant, group)) << " ;\n"
        << "        lv2:designation pg:" << port.designation;
}

// The classes go in verbatim, so they must carry their prefixes and commas. The symbol serves both
// as the IRI's fragment and as lv2:symbol.
void writeGroup(std::ostream& out, const PluginVariant& variant, const std::string& symbol,
                const char* classes, const char* label) {
    out << iri(groupURI(variant, symbol)) << "\n"
        << "    a " << classes << " ;\n"
        << "    lv2:symbol \"" << symbol << "\" ;\n"
        << "    rdfs:label \"" << label << "\" .\n\n";
}

void writeGroups(std::ostream& out, const PluginVariant& variant) {
    writeGroup(out, variant, kInputGroup,
               variant.audioInputs == 1 ? "pg:MonoGroup , pg:InputGroup"
                                        : "pg:StereoGroup , pg:InputGroup",
               "Input");
    writeGroup(out, variant, kOutputGroup, "pg:StereoGroup , pg:OutputGroup", "Output");
    // The index is cast to the enum, so the rows of kParamGroups must stay in the enum's order.
    for (std::size_t group = 0; group < std::size(kParamGroups); ++group)
        writeGroup(out, variant, controlGroupSymbol(static_cast<ParamGroup>(group)), "pg:Group",
                   kParamGroups[group].name);
}

// Groups are written first as complete statements of their own, because the plug-in's statement
// then stays open until its last port is closed.
void writePlugin(std::ostream& out, const PluginVariant& variant) {
    writeGroups(out, variant);
    out << iri(pluginURI(variant)) << "\n"
        << "    a lv2:Plugin , lv2:ChorusPlugin , doap:Project ;\n"
        << "    doap:name \"" << variant.name << "\" ;\n"
        << "    rdfs:comment \"" << kDescription << ".\" ;\n"
        << "    lv2:project " << iri(projectURI()) << " ;\n"
        << "    doap:license " << iri(kLicenseURI) << " ;\n"
        << "    doap:maintainer " << iri(maintainerURI()) << " ;\n"
        << "    lv2:minorVersion " << kMinorVersion << " ;\n"
        << "    lv2:microVersion " << kMicroVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    ui:ui " << iri(uiURI()) << " ;\n"
        << "    pg:mainInput " << iri(groupURI(variant, kInputGroup)) << " ;\n"
        << "    pg:mainOutput " << iri(groupURI(variant, kOutputGroup)) << " ;\n"
        << "    lv2:port [\n";
    // The loop index is both parameter ID and port index. A separator can follow every control
    // port, the last included, because the enabled port always comes next.
    for (std::uint32_t id = 0; id < kParamCount; ++id) {
        writeControlPort(out, variant, id, kParamInfos[id], kParamComments[id]);
        out << "\n    ] , [\n";
    }
    // Takes index 7, straight after parameters 0 to 6. It defaults to 1, so the effect runs unless
    // the host turns it off.
    out << "    a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << kEnabledPort << " ;\n"
        << "        lv2:symbol \"" << kEnabledSymbol << "\" ;\n"
        << "        lv2:name \"Enabled\" ;\n"
        << "        rdfs:comment \"On (1) runs the chorus; off (0) passes the dry input straight "
           "to the outputs.\" ;\n"
        << "        lv2:designation lv2:enabled ;\n"
        << "        lv2:default 1 ;\n"
        << "        lv2:minimum 0 ;\n"
        << "        lv2:maximum 1 ;\n"
        << "        lv2:portProperty lv2:toggled , lv2:integer";
    // From here the separator goes before each port, so the list ends cleanly whatever the number
    // of channels. Inputs start at index 8.
    for (std::uint32_t channel = 0; channel < variant.audioInputs; ++channel) {
        out << "\n    ] , [\n";
        writeAudioPort(out, variant, "InputPort", kFirstAudioInputPort + channel,
                       audioInput(variant, channel), kInputGroup);
    }
    // The first output index depends on the variant: 8 + 1 = 9 with one input, 8 + 2 = 10 with
    // two.
    for (std::uint32_t channel = 0; channel < kAudioOutputs; ++channel) {
        out << "\n    ] , [\n";
        writeAudioPort(out, variant, "OutputPort", firstAudioOutputPort(variant) + channel,
                       audioOutput(channel), kOutputGroup);
    }
    out << "\n    ] .\n\n";
}

// Written once; each plug-in refers to it through lv2:project.
void writeProject(std::ostream& out) {
    out << iri(projectURI()) << "\n"
        << "    a doap:Project ;\n"
        << "    doap:name \"" << kProjectName << "\" ;\n"
        << "    doap:shortdesc \"" << kDescription << "\" ;\n"
        << "    doap:homepage " << iri(kHomepage) << " ;\n"
        << "    doap:license " << iri(kLicenseURI) << " ;\n"
        << "    doap:maintainer " << iri(maintainerURI()) << " .\n\n";
    // A foaf:Person: the schema's range for a maintainer, a group of people as much as one.
    out << iri(maintainerURI()) << "\n"
        << "    a foaf:Person ;\n"
        << "    foaf:name \"" << kMaintainerName << "\" ;\n"
        << "    foaf:mbox <mailto:" << kMaintainerEmail << "> ;\n"
        << "    foaf:homepage " << iri(kHomepage) << " .\n\n";
}

// One UI entry serves every variant. The idle interface is listed as a feature and also as
// extension data, which is where a host looks up the UI's idle callback.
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
    writeProject(out);
    for (const PluginVariant& variant : kVariants)
        writePlugin(out, variant);
    writeUI(out);
}

// Each preset is repeated for each variant, as its IRI and its lv2:appliesTo name a single
// plug-in.
void writePresets(std::ostream& out) {
    out << kPrefixes;
    for (const PluginVariant& variant : kVariants) {
        for (const FactoryPreset& preset : kFactoryPresets) {
            out << iri(presetURI(variant, preset)) << "\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo " << iri(pluginURI(variant)) << " ;\n"
                << "    rdfs:label \"" << preset.label << "\" ;\n"
                << "    lv2:port [\n";
            // Preset values are in parameter-ID order, so one index pairs each value with its port
            // symbol. IDs 0 to 5 are followed by a separator and 6 by the closing bracket. The
            // enabled port is left out, so a preset carries no bypass state.
            for (std::uint32_t id = 0; id < kParamCount; ++id) {
                out << "        lv2:symbol \"" << kParamInfos[id].identifier << "\" ;\n"
                    << "        pset:value " << decimal(preset.values[id]) << "\n"
                    << (id + 1 < kParamCount ? "    ] , [\n" : "    ] .\n\n");
            }
        }
    }
}

// Holds only what a host needs for discovery: types, binaries and links. The file names are
// relative IRIs, resolved against the manifest, so the files must stay in one folder.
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
    // Listing the presets here lets a host find them without first opening the presets file.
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
    // Closing flushes the buffer, so an error such as a full disk may appear only now. The stream
    // keeps earlier failures too, a failed open included, so the one check below covers every
    // step.
    file.close();
    if (!file) {
        std::fprintf(stderr, "quavelle_lv2_turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

// Exits with 0 on success, 1 when a file cannot be written and 2 on wrong usage, so a build step
// can stop on failure.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quavelle_lv2_turtle OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Stops at the first failure and leaves the files already written in place. The folder must
    // exist, since opening a file stream does not create it.
    const bool written = writeFile(folder + "/manifest.ttl", writeManifest) &&
                         writeFile(folder + "/" + kDescriptionFile, writeDescription) &&
                         writeFile(folder + "/" + kPresetFile, writePresets);
    return written ? 0 : 1;
}
