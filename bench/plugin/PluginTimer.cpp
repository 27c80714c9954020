// Times the run() call of LV2 and LADSPA plug-ins side by side, all by the same measuring loop
// (BlockTimer.h), on the same music-like input (a buffer per audio port), at each block size:
// several rounds, the order of the plug-ins rotated from round to round, the best round of each
// cell kept. Prints two Markdown tables: ns per frame, and the first plug-in's figure divided
// by each other's. bench/lv2-bench.sh runs it on the LV2 plug-in and its packaged peers; pin it
// to one core (taskset) to get figures worth comparing. Asserts nothing: run it by hand.
//
//   plugin_timer [--rate HZ] [--blocks N,N...] [--frames N] [--rounds N] PLUG-IN...
//   PLUG-IN: --lv2 NAME URI | --ladspa NAME LIBRARY LABEL, then any --set PORT=VALUE
#include "bench/plugin/LadspaPlugin.h"
#include "bench/plugin/Lv2Plugin.h"
#include "bench/plugin/Lv2World.h"
#include "bench/plugin/MusicInput.h"
#include "bench/plugin/TimedPlugin.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Quavelle::Bench;

constexpr const char* kUsage =
    "usage: plugin_timer [--rate HZ] [--blocks N,N...] [--frames N] [--rounds N] PLUG-IN...\n"
    "  PLUG-IN: --lv2 NAME URI | --ladspa NAME LIBRARY LABEL, each followed by any number of\n"
    "           --set PORT=VALUE (an LV2 symbol, a LADSPA port name); other controls keep their\n"
    "           defaults. The first plug-in is divided by each other one in the ratio table.\n"
    "  defaults: --rate 48000 --blocks 1,4,16,32,128,512,2048 --frames 1048576 (per block size\n"
    "            and round) --rounds 9\n";
// Upper limit for one --blocks entry. It also bounds the block size that instantiate() asks every
// plug-in to make room for.
constexpr std::uint32_t kLargestBlock = 65536;

// One plug-in as named on the command line. The lv2 flag tells which fields count: uri when it is
// true, library and label when it is false.
struct PluginChoice {
    std::string name;
    bool lv2 = true;
    std::string uri;     // LV2
    std::string library; // LADSPA
    std::string label;
    std::vector<ControlSetting> settings;
};

// The defaults here are repeated as text in kUsage, so change both together; 1 << 20 is the
// 1048576 shown there.
struct Options {
    double sampleRate = 48000.0;
    std::vector<std::uint32_t> blocks = {1, 4, 16, 32, 128, 512, 2048};
    std::uint64_t frames = 1 << 20;
    int rounds = 9;
    std::vector<PluginChoice> plugins;
    bool help = false;
};

// The whole text has to be consumed: "48k" stops at the k and is refused, as are an empty text, a
// leading space and a value too large for the type. For the unsigned types a minus sign is refused
// as well.
template <class Number> Number number(std::string_view text, const char* what) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(std::string(what) + " '" + std::string(text) +
                                    "' is not a number");
    return value;
}

// Splits at commas and checks each entry by itself. An empty entry, as in "64,,128", fails in
// number(), but one comma at the very end is accepted because nothing is left to read after it.
std::vector<std::uint32_t> blockList(std::string_view text) {
    std::vector<std::uint32_t> blocks;
    while (!text.empty()) {
        // Without a further comma find() gives npos, which the min turns into the text's length,
        // so the last entry runs to the end. The removal below is clamped for the same entry: for
        // "2048" it takes 4 characters, not 5.
        const std::size_t comma = std::min(text.find(','), text.size());
        const auto block = number<std::uint32_t>(text.substr(0, comma), "block size");
        if (block == 0 || block > kLargestBlock)
            throw std::invalid_argument("a block size must be 1 to " +
                                        std::to_string(kLargestBlock));
        blocks.push_back(block);
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    if (blocks.empty())
        throw std::invalid_argument("--blocks names no block size");
    return blocks;
}

// Splits at the first equals sign, so "gain=0.5" gives gain and 0.5, and a port whose own name
// holds an equals sign cannot be named. Whether the port exists is not checked here; an empty
// value fails in number().
ControlSetting setting(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0)
        throw std::invalid_argument("--set takes PORT=VALUE, not '" + std::string(text) + "'");
    return {std::string(text.substr(0, equals)), number<float>(text.substr(equals + 1), "value")};
}

// Reads the arguments once, from left to right. A repeated option replaces its earlier value,
// while plug-ins add up in the order given; the first one becomes the numerator of the ratio
// table.
Options parse(int argc, char** argv) {
    Options options;
    int i = 1;
    // Moves the loop's own index on to the value it returns, so the loop's increment then lands on
    // the next option. Each call takes one more argument, which is how --ladspa reads three.
    const auto next = [&](const char* option) -> std::string {
        if (i + 1 >= argc)
            throw std::invalid_argument(std::string(option) + " needs a value");
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Returns before the checks after the loop, so --help works without a plug-in; arguments
        // before it have already been checked.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--rate") {
            options.sampleRate = number<double>(next("--rate"), "sample rate");
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too.
            if (!(options.sampleRate >= 1000.0 && options.sampleRate <= 768000.0))
                throw std::invalid_argument("the sample rate must be 1000 to 768000 Hz");
        } else if (arg == "--blocks") {
            options.blocks = blockList(next("--blocks"));
        } else if (arg == "--frames") {
            options.frames = number<std::uint64_t>(next("--frames"), "frame count");
        } else if (arg == "--rounds") {
            options.rounds = number<int>(next("--rounds"), "round count");
            if (options.rounds < 1)
                throw std::invalid_argument("--rounds must be at least 1");
        } else if (arg == "--lv2") {
            PluginChoice choice;
            choice.name = next("--lv2");
            choice.uri = next("--lv2");
            options.plugins.push_back(std::move(choice));
        } else if (arg == "--ladspa") {
            PluginChoice choice;
            choice.lv2 = false;
            choice.name = next("--ladspa");
            choice.library = next("--ladspa");
            choice.label = next("--ladspa");
            options.plugins.push_back(std::move(choice));
        } else if (arg == "--set") {
            // A setting goes to the plug-in named last, so there has to be one already.
            if (options.plugins.empty())
                throw std::invalid_argument("--set comes after the plug-in it sets");
            options.plugins.back().settings.push_back(setting(next("--set")));
        } else {
            throw std::invalid_argument("unknown argument '" + std::string(arg) + "'");
        }
    }
    if (options.plugins.empty())
        throw std::invalid_argument("name at least one plug-in");
    // Checked after the loop because --frames and --blocks may come in either order. Each cell
    // must have room for at least one full block; the default frame count is enough for any block
    // size allowed.
    const std::uint32_t largest = *std::max_element(options.blocks.begin(), options.blocks.end());
    if (options.frames < largest)
        throw std::invalid_argument("--frames must be at least the largest block size");
    return options;
}

// The LV2 plug-ins' world is made when the first one is named and must outlive them.
std::vector<std::unique_ptr<TimedPlugin>> instantiate(const Options& options,
                                                      std::optional<Lv2World>& world) {
    // Every instance is made for the largest block in the list, so the same one can serve all the
    // block sizes.
    const std::uint32_t maxBlock = *std::max_element(options.blocks.begin(), options.blocks.end());
    std::vector<std::unique_ptr<TimedPlugin>> plugins;
    for (const PluginChoice& choice : options.plugins) {
        try {
            if (!choice.lv2) {
                plugins.push_back(std::make_unique<LadspaPlugin>(choice.name, choice.library,
                                                                 choice.label, choice.settings,
                                                                 options.sampleRate, maxBlock));
                continue;
            }
            // A run with LADSPA plug-ins only leaves the world empty and spares the scan for LV2
            // plug-ins.
            if (!world)
                world.emplace();
            plugins.push_back(std::make_unique<Lv2Plugin>(
                choice.name, *world, choice.uri, choice.settings, options.sampleRate, maxBlock));
        } catch (const std::runtime_error& error) {
            // Puts the plug-in's name in front, since the error alone may not tell which of
            // several failed. Only runtime errors are caught: a std::invalid_argument passes
            // through to main() and ends as a usage error.
            throw std::runtime_error(choice.name + ": " + error.what());
        }
    }
    return plugins;
}

// Expects one entry in values for each row name, and in it one figure for each block size, in the
// same order. The dashes with a colon right-align the number columns in Markdown.
void printTable(const char* corner, const std::vector<std::uint32_t>& blocks,
                const std::vector<std::string>& rows,
                const std::vector<std::vector<double>>& values, int decimals) {
    std::printf("| %s |", corner);
    for (std::uint32_t block : blocks)
        std::printf(" %u |", block);
    std::printf("\n|---|");
    for (std::size_t b = 0; b < blocks.size(); ++b)
        std::printf("---:|");
    std::printf("\n");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::printf("| %s |", rows[r].c_str());
        for (double value : values[r])
            std::printf(" %.*f |", decimals, value);
        std::printf("\n");
    }
}

// best[p][b]: the fastest round of plug-in p at block size b. Each round takes the plug-ins
// in turn, starting one further along the list than the round before.
std::vector<std::vector<double>>
bestRounds(const std::vector<std::unique_ptr<TimedPlugin>>& plugins, const MusicInput& music,
           const Options& options) {
    const std::size_t count = plugins.size();
    std::vector<std::vector<double>> best(count, std::vector<double>(options.blocks.size()));
    for (int round = 0; round < options.rounds; ++round) {
        // Progress goes to stderr, so stdout holds nothing but the tables and can be redirected to
        // a file.
        std::fprintf(stderr, "plugin_timer: round %d of %d\n", round + 1, options.rounds);
        for (std::size_t k = 0; k < count; ++k) {
            // With three plug-ins, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2,
            // 0, 1. No plug-in is then always first, or always behind the same neighbour's warm-up
            // or load.
            const std::size_t p = (static_cast<std::size_t>(round) + k) % count;
            for (std::size_t b = 0; b < options.blocks.size(); ++b) {
                double ns = 0.0;
                try {
                    ns = plugins[p]->time(music, {options.blocks[b], options.frames});
                } catch (const std::runtime_error& error) {
                    throw std::runtime_error(plugins[p]->name() + ": " + error.what());
                }
                // The table starts out filled with zeros, so the first round has to be stored as
                // it is; a minimum with zero would stay zero. Keeping the minimum afterwards drops
                // rounds slowed by other work on the machine.
                best[p][b] = round == 0 ? ns : std::min(best[p][b], ns);
            }
        }
    }
    return best;
}

// Both tables use the order of the command line. With a single plug-in there is nothing to
// compare, so the second table is left out.
void printTables(const std::vector<std::string>& names, const std::vector<std::uint32_t>& blocks,
                 const std::vector<std::vector<double>>& best) {
    std::printf("ns per frame of run(), by block size (frames per call)\n\n");
    printTable("plug-in", blocks, names, best, 1);
    if (names.size() < 2)
        return;
    std::vector<std::vector<double>> ratios;
    for (std::size_t p = 1; p < names.size(); ++p) {
        ratios.emplace_back();
        // The first plug-in's time is on top: 2 ns against another's 4 ns gives 0.50, half the
        // time. Row p - 1 of the ratios belongs to plug-in p, which is why the names passed below
        // start at the second one.
        for (std::size_t b = 0; b < blocks.size(); ++b)
            ratios.back().push_back(best[0][b] / best[p][b]);
    }
    std::printf("\n%s ÷ each other plug-in (below 1: %s takes less time)\n\n", names[0].c_str(),
                names[0].c_str());
    printTable((names[0] + " ÷").c_str(), blocks,
               std::vector<std::string>(names.begin() + 1, names.end()), ratios, 2);
}

} // namespace

// Exit status: 0 when the tables or the help were printed, 2 for arguments that cannot be used, 1
// for any other failure, such as a plug-in that does not load.
int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        if (options.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Declared before the plug-ins because locals are destroyed in reverse order: the
        // instances go first and the world they came from after them.
        std::optional<Lv2World> world;
        const std::vector<std::unique_ptr<TimedPlugin>> plugins = instantiate(options, world);
        const MusicInput music(options.sampleRate);
        const std::vector<std::vector<double>> best = bestRounds(plugins, music, options);
        std::vector<std::string> names;
        for (const auto& plugin : plugins)
            names.push_back(plugin->name());
        printTables(names, options.blocks, best);
        return 0;
    } catch (const std::invalid_argument& error) {
        // This handler has to stand before the one for std::exception, which would catch the same
        // error and lose the hint and the separate status.
        std::fprintf(stderr, "plugin_timer: %s (see --help)\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plugin_timer: %s\n", error.what());
        return 1;
    }
}
