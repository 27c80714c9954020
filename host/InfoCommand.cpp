/*
 * Prints a plain-text report in three parts: the component's identity, its parameters, then its
 * factory presets. The identity comes from PluginHost alone; the other two parts need an opened
 * unit, which is queried directly for parameters and through FactoryPresetList for presets.
 */
#include "host/InfoCommand.h"

#include "host/CodeText.h"
#include "host/FactoryPresetList.h"
#include "host/NumberText.h"
#include "host/PluginHost.h"

#include <cstdio>

namespace Quavelle::Host {

InfoCommand::InfoCommand(CLI::App& app)
    : Command(app, "info", "Describe the plug-in, its parameters and its factory presets") {}

int InfoCommand::run() {
    const PluginHost plugin = PluginHost::forOption(pluginPath_);
    const AudioComponentDescription description = plugin.description();
    std::printf("%s\n", plugin.name().c_str());
    std::printf("  type %s, subtype %s, manufacturer %s\n",
                fourCharText(description.componentType).c_str(),
                fourCharText(description.componentSubType).c_str(),
                fourCharText(description.componentManufacturer).c_str());
    std::printf("  version %s (0x%08X)\n", versionText(plugin.version()).c_str(),
                static_cast<unsigned>(plugin.version()));
    std::printf("  bundle %s\n", plugin.bundlePath().c_str());

    // Opened only after the identity has been printed, so a failure here still leaves the user
    // that part of the report.
    const UnitHandle unit = plugin.open();
    const auto parameters = unit.parameters();
    std::printf("\nParameters (%zu):\n", parameters.size());
    // The widths here have to match those of the row format below, or the headings no longer stand
    // over their columns. They are minimums: a parameter name longer than 12 characters is printed
    // whole and pushes the rest of its row to the right.
    std::printf("  %-4s %-12s %-10s %-10s %-10s %-10s %s\n", "ID", "Name", "Unit", "Min", "Max",
                "Default", "Value");
    for (const auto& parameter : parameters) {
        // The last column is read from the unit for each row, so it shows the present value beside
        // the default.
        std::printf("  %-4u %-12s %-10s %-10s %-10s %-10s %s\n", parameter.id,
                    parameter.name.c_str(), parameterUnitText(parameter.unit).c_str(),
                    numberText(parameter.minValue).c_str(), numberText(parameter.maxValue).c_str(),
                    numberText(parameter.defaultValue).c_str(),
                    numberText(unit.parameter(parameter.id)).c_str());
    }

    const FactoryPresetList presets(unit);
    std::printf("\nFactory presets (%zu):\n", presets.entries().size());
    for (const auto& preset : presets.entries())
        std::printf("  %-4d %s\n", static_cast<int>(preset.number), preset.name.c_str());
    return 0;
}

} // namespace Quavelle::Host
