// The UI binary of the built bundle, opened as a host opens it: what it refuses. What it shows
// and writes is checked in a real host (tests/lv2/jalv-editor.sh) and in the suite's own
// (EditorHostTests.cpp).

#include "LV2Library.h"
#include "lv2/LV2Identity.h"

#include <gtest/gtest.h>
#include <lv2/ui/ui.h>

#include <string>

namespace Quavelle::Test {
namespace {

const LV2UI_Descriptor* editorDescriptor(const LV2Library& library) {
    const auto entry =
        reinterpret_cast<LV2UI_DescriptorFunction>(library.symbol("lv2ui_descriptor"));
    return entry != nullptr ? entry(0) : nullptr;
}

void ignoreWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

TEST(Editor, DescriptorCarriesTheGeneratedURI) {
    const LV2Library library(std::string(QUAVELLE_LV2_BUNDLE_DIR) + "/" + LV2::kUIBinary);
    const LV2UI_Descriptor* descriptor = editorDescriptor(library);
    ASSERT_NE(descriptor, nullptr) << library.error();
    EXPECT_EQ(std::string(descriptor->URI), LV2::uiURI());
    const auto entry =
        reinterpret_cast<LV2UI_DescriptorFunction>(library.symbol("lv2ui_descriptor"));
    EXPECT_EQ(entry(1), nullptr);
}

// Without a window to live in there is nothing to show: no features at all, or features that
// lack ui:parent.
TEST(Editor, RefusesAHostWithoutAParentWindow) {
    const LV2Library library(std::string(QUAVELLE_LV2_BUNDLE_DIR) + "/" + LV2::kUIBinary);
    const LV2UI_Descriptor* descriptor = editorDescriptor(library);
    ASSERT_NE(descriptor, nullptr) << library.error();
    const LV2_Feature resize{LV2_UI__resize, nullptr};
    const LV2_Feature* const withoutParent[] = {&resize, nullptr};
    const LV2_Feature* const none[] = {nullptr};
    for (const LV2_Feature* const* features :
         {withoutParent, none, static_cast<const LV2_Feature* const*>(nullptr)}) {
        LV2UI_Widget widget = nullptr;
        EXPECT_EQ(descriptor->instantiate(descriptor, LV2::pluginURI(LV2::kVariants[0]).c_str(),
                                          QUAVELLE_LV2_BUNDLE_DIR, ignoreWrite, nullptr, &widget,
                                          features),
                  nullptr);
        EXPECT_EQ(widget, nullptr);
    }
}

} // namespace
} // namespace Quavelle::Test
