// The channel-layout records and the parameter-history record keep the layouts hosts and the
// SDK compiled against the platform's own headers use.
#include <AudioToolbox/AudioUnitProperties.h>
#include <CoreAudioTypes/CoreAudioTypes.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(ChannelLayout, TagsCarryTheirChannelCount) {
    const std::pair<AudioChannelLayoutTag, UInt32> cases[] = {
        {kAudioChannelLayoutTag_Mono, 1},
        {kAudioChannelLayoutTag_Stereo, 2},
        {kAudioChannelLayoutTag_StereoHeadphones, 2},
        {kAudioChannelLayoutTag_DiscreteInOrder | 5, 5},
        // Layouts given by descriptions or a bitmap say nothing in the tag.
        {kAudioChannelLayoutTag_UseChannelDescriptions, 0},
        {kAudioChannelLayoutTag_UseChannelBitmap, 0},
    };
    for (const auto& [tag, channels] : cases) {
        EXPECT_EQ(AudioChannelLayoutTag_GetNumberOfChannels(tag), channels) << std::hex << tag;
    }
}

TEST(ChannelLayout, RecordsHaveThePlatformsLayout) {
    EXPECT_EQ(sizeof(AudioChannelDescription), 20u);
    EXPECT_EQ(offsetof(AudioChannelLayout, mNumberChannelDescriptions), 8u);
    EXPECT_EQ(offsetof(AudioChannelLayout, mChannelDescriptions), 12u);
    EXPECT_EQ(sizeof(AudioChannelLayout), 32u);
    EXPECT_EQ(sizeof(AudioUnitParameterHistoryInfo), 8u);
}

} // namespace
