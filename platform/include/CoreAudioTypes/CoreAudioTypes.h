/*
 * Defines the plain C records and constants that describe audio data, and adds two C++ helpers
 * that build a linear PCM description. An AudioStreamBasicDescription tells how to read the bytes
 * that an AudioBufferList points at, and its non-interleaved flag decides whether the channels
 * share one buffer or have one apiece. Flag words and tags say which other fields of a record
 * count, so they are read first. The structs cross a C interface, so field order and width are
 * part of the contract. FillOutASBDForLPCM takes its flag word from CalculateLPCMFlags and derives
 * the byte sizes from the same arguments.
 */
#pragma once

/* Sample formats, buffers and time stamps shared by every audio API of the platform. */

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kAudio_UnimplementedError = -4,
    kAudio_FileNotFoundError = -43,
    kAudio_FilePermissionError = -54,
    kAudio_TooManyFilesOpenError = -42,
    // The one positive code in this enum, so an error test has to compare with zero rather than
    // look for a negative value.
    kAudio_BadFilePathError = 0x21707468, /* '!pth' */
    kAudio_ParamError = -50,
    kAudio_MemFullError = -108
};

typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

/* Four-character codes are spelled as numbers so that C and C++ compilers agree on them. */
enum {
    // The first character is the most significant byte: 0x6C 'l', 0x70 'p', 0x63 'c', 0x6D 'm'. In
    // little-endian memory the bytes lie reversed, so compare codes as numbers, not as text.
    kAudioFormatLinearPCM = 0x6C70636D,     /* 'lpcm' */
    kAudioFormatAC3 = 0x61632D33,           /* 'ac-3' */
    kAudioFormatAppleLossless = 0x616C6163, /* 'alac' */
    // The trailing space (0x20) is part of the code, which needs four characters.
    kAudioFormatMPEG4AAC = 0x61616320,      /* 'aac ' */
    kAudioFormatMPEGLayer3 = 0x2E6D7033,    /* '.mp3' */
    kAudioFormatULaw = 0x756C6177,          /* 'ulaw' */
    kAudioFormatALaw = 0x616C6177,          /* 'alaw' */
    kAudioFormatFLAC = 0x666C6163,          /* 'flac' */
    kAudioFormatOpus = 0x6F707573           /* 'opus' */
};

enum {
    kAudioFormatFlagIsFloat = (1U << 0),
    kAudioFormatFlagIsBigEndian = (1U << 1),
    kAudioFormatFlagIsSignedInteger = (1U << 2),
    kAudioFormatFlagIsPacked = (1U << 3),
    kAudioFormatFlagIsAlignedHigh = (1U << 4),
    // Changes what the byte counts mean: mBytesPerFrame then covers one channel, while
    // mChannelsPerFrame still counts all of them.
    kAudioFormatFlagIsNonInterleaved = (1U << 5),
    kAudioFormatFlagIsNonMixable = (1U << 6),

    kLinearPCMFormatFlagIsFloat = kAudioFormatFlagIsFloat,
    kLinearPCMFormatFlagIsBigEndian = kAudioFormatFlagIsBigEndian,
    kLinearPCMFormatFlagIsSignedInteger = kAudioFormatFlagIsSignedInteger,
    kLinearPCMFormatFlagIsPacked = kAudioFormatFlagIsPacked,
    kLinearPCMFormatFlagIsAlignedHigh = kAudioFormatFlagIsAlignedHigh,
    kLinearPCMFormatFlagIsNonInterleaved = kAudioFormatFlagIsNonInterleaved,
    kLinearPCMFormatFlagIsNonMixable = kAudioFormatFlagIsNonMixable,
    // Above the single-bit flags lies a six-bit number, in bits 7 to 12, giving the fraction bits
    // of fixed-point samples. Read it with (flags & mask) >> shift; 24 fraction bits are stored as
    // 24 << 7 = 0xC00.
    kLinearPCMFormatFlagsSampleFractionShift = 7,
    kLinearPCMFormatFlagsSampleFractionMask = (0x3F << kLinearPCMFormatFlagsSampleFractionShift),

    /* Every platform this runtime targets is little-endian. */
    kAudioFormatFlagsNativeEndian = 0,
    kAudioFormatFlagsNativeFloatPacked =
        kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked
};
/* Bit 31 does not fit a C enumerator. */
#define kAudioFormatFlagsAreAllClear ((AudioFormatFlags)0x80000000U)
#define kLinearPCMFormatFlagsAreAllClear kAudioFormatFlagsAreAllClear

struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    // For linear PCM, mBytesPerPacket equals this times mFramesPerPacket.
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    // Counts the significant bits, which can be fewer than the sample occupies: 24-bit samples in
    // 32-bit words have 24 here but take 4 bytes.
    UInt32 mBitsPerChannel;
    // Fills the record to 40 bytes, a multiple of the 8-byte alignment of mSampleRate.
    UInt32 mReserved;
};
typedef struct AudioStreamBasicDescription AudioStreamBasicDescription;

enum { kAudioStreamAnyRate = 0 };

struct AudioStreamPacketDescription {
    SInt64 mStartOffset;
    UInt32 mVariableFramesInPacket;
    UInt32 mDataByteSize;
};
typedef struct AudioStreamPacketDescription AudioStreamPacketDescription;

struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    // A bare pointer without ownership; it may be null when the producer is to supply its own
    // memory.
    void* mData;
};
typedef struct AudioBuffer AudioBuffer;

/* Variable length: mNumberBuffers entries follow in one allocation. */
struct AudioBufferList {
    UInt32 mNumberBuffers;
    // sizeof covers one entry, so size a list for n buffers as offsetof(AudioBufferList, mBuffers)
    // + n * sizeof(AudioBuffer). With 8-byte pointers that is 8 + 16n, or 40 bytes for two
    // buffers. Assigning the struct by value copies just the first entry.
    AudioBuffer mBuffers[1];
};
typedef struct AudioBufferList AudioBufferList;

typedef UInt32 SMPTETimeType;
enum {
    kSMPTETimeType24 = 0,
    kSMPTETimeType25 = 1,
    kSMPTETimeType30Drop = 2,
    kSMPTETimeType30 = 3,
    kSMPTETimeType2997 = 4,
    kSMPTETimeType2997Drop = 5,
    kSMPTETimeType60 = 6,
    kSMPTETimeType5994 = 7,
    kSMPTETimeType60Drop = 8,
    kSMPTETimeType5994Drop = 9,
    kSMPTETimeType50 = 10,
    kSMPTETimeType2398 = 11
};

typedef UInt32 SMPTETimeFlags;
enum { kSMPTETimeUnknown = 0, kSMPTETimeValid = (1U << 0), kSMPTETimeRunning = (1U << 1) };

struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    SMPTETimeType mType;
    SMPTETimeFlags mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};
typedef struct SMPTETime SMPTETime;

typedef UInt32 AudioTimeStampFlags;
enum {
    kAudioTimeStampNothingValid = 0,
    kAudioTimeStampSampleTimeValid = (1U << 0),
    kAudioTimeStampHostTimeValid = (1U << 1),
    kAudioTimeStampRateScalarValid = (1U << 2),
    kAudioTimeStampWordClockTimeValid = (1U << 3),
    kAudioTimeStampSMPTETimeValid = (1U << 4),
    kAudioTimeStampSampleHostTimeValid =
        kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid
};

struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    // Says which of the fields above hold a value; test the matching bit before reading one.
    AudioTimeStampFlags mFlags;
    UInt32 mReserved;
};
typedef struct AudioTimeStamp AudioTimeStamp;

struct AudioValueRange {
    Float64 mMinimum;
    Float64 mMaximum;
};
typedef struct AudioValueRange AudioValueRange;

/* Channel layouts: which speaker each channel of a stream feeds. A layout is named by a tag,
   by a bitmap of standard channels, or by one description per channel. */
typedef UInt32 AudioChannelLabel;
/* Values above INT_MAX do not fit a C enumerator. */
#define kAudioChannelLabel_Unknown ((AudioChannelLabel)0xFFFFFFFFU)
enum {
    kAudioChannelLabel_Unused = 0,
    kAudioChannelLabel_UseCoordinates = 100,
    kAudioChannelLabel_Left = 1,
    kAudioChannelLabel_Right = 2,
    kAudioChannelLabel_Center = 3,
    kAudioChannelLabel_LFEScreen = 4,
    kAudioChannelLabel_LeftSurround = 5,
    kAudioChannelLabel_RightSurround = 6,
    kAudioChannelLabel_Mono = 42
};

typedef UInt32 AudioChannelBitmap;
enum {
    // The six bits follow labels 1 to 6 in order, so label n is bit n - 1; left plus right gives
    // 0x3.
    kAudioChannelBit_Left = (1U << 0),
    kAudioChannelBit_Right = (1U << 1),
    kAudioChannelBit_Center = (1U << 2),
    kAudioChannelBit_LFEScreen = (1U << 3),
    kAudioChannelBit_LeftSurround = (1U << 4),
    kAudioChannelBit_RightSurround = (1U << 5)
};

typedef UInt32 AudioChannelFlags;
enum {
    kAudioChannelFlags_AllOff = 0,
    kAudioChannelFlags_RectangularCoordinates = (1U << 0),
    kAudioChannelFlags_SphericalCoordinates = (1U << 1),
    kAudioChannelFlags_Meters = (1U << 2)
};

/* A tag is (layout number << 16) | channel count. */
typedef UInt32 AudioChannelLayoutTag;
enum {
    kAudioChannelLayoutTag_UseChannelDescriptions = (0U << 16) | 0,
    kAudioChannelLayoutTag_UseChannelBitmap = (1U << 16) | 0,
    kAudioChannelLayoutTag_Mono = (100U << 16) | 1,
    kAudioChannelLayoutTag_Stereo = (101U << 16) | 2,
    kAudioChannelLayoutTag_StereoHeadphones = (102U << 16) | 2,
    // The low half is 0 here, so a user ORs in the channel count: eight channels give 0x930008.
    kAudioChannelLayoutTag_DiscreteInOrder = (147U << 16) | 0
};
#define kAudioChannelLayoutTag_Unknown ((AudioChannelLayoutTag)0xFFFF0000U)

struct AudioChannelDescription {
    AudioChannelLabel mChannelLabel;
    AudioChannelFlags mChannelFlags;
    // Meaningful with kAudioChannelLabel_UseCoordinates; mChannelFlags then tells whether they are
    // rectangular or spherical.
    Float32 mCoordinates[3];
};
typedef struct AudioChannelDescription AudioChannelDescription;

/* Variable length: mNumberChannelDescriptions entries follow in one allocation. */
struct AudioChannelLayout {
    // Selects the field to read: the bitmap for UseChannelBitmap, the descriptions for
    // UseChannelDescriptions. Other tags name the layout by themselves.
    AudioChannelLayoutTag mChannelLayoutTag;
    AudioChannelBitmap mChannelBitmap;
    UInt32 mNumberChannelDescriptions;
    AudioChannelDescription mChannelDescriptions[1];
};
typedef struct AudioChannelLayout AudioChannelLayout;

/* The channel count a tag carries in its low 16 bits (0 for the description and bitmap tags). */
static inline UInt32 AudioChannelLayoutTag_GetNumberOfChannels(AudioChannelLayoutTag inLayoutTag) {
    // Stereo is 0x650002, which yields 2.
    return (UInt32)(inLayoutTag & 0x0000FFFFU);
}

typedef SInt16 AudioSampleType;
typedef Float32 AudioUnitSampleType;

#ifdef __cplusplus
}

// The format flags of linear PCM with the given sample layout.
inline AudioFormatFlags CalculateLPCMFlags(UInt32 inValidBitsPerChannel,
                                           UInt32 inTotalBitsPerChannel, bool inIsFloat,
                                           bool inIsBigEndian, bool inIsNonInterleaved = false) {
    // Integer samples are taken as signed; there is no way to ask for unsigned ones.
    AudioFormatFlags flags = inIsFloat ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger;
    // Equal bit counts mean the sample fills its word. Otherwise its bits sit at the high end: 24
    // valid bits in a 32-bit integer give 0x4 | 0x10 = 0x14.
    flags |= inValidBitsPerChannel == inTotalBitsPerChannel ? kAudioFormatFlagIsPacked
                                                            : kAudioFormatFlagIsAlignedHigh;
    if (inIsBigEndian)
        flags |= kAudioFormatFlagIsBigEndian;
    if (inIsNonInterleaved)
        flags |= kAudioFormatFlagIsNonInterleaved;
    return flags;
}

// A complete linear PCM description: one frame per packet, each frame one sample of every
// channel, or of one channel in each buffer when non-interleaved.
inline void FillOutASBDForLPCM(AudioStreamBasicDescription& outASBD, Float64 inSampleRate,
                               UInt32 inChannelsPerFrame, UInt32 inValidBitsPerChannel,
                               UInt32 inTotalBitsPerChannel, bool inIsFloat, bool inIsBigEndian,
                               bool inIsNonInterleaved = false) {
    outASBD.mSampleRate = inSampleRate;
    outASBD.mFormatID = kAudioFormatLinearPCM;
    outASBD.mFormatFlags = CalculateLPCMFlags(inValidBitsPerChannel, inTotalBitsPerChannel,
                                              inIsFloat, inIsBigEndian, inIsNonInterleaved);
    // Uses the total bits, so padding counts, and expects whole bytes. Stereo 32-bit float takes 2
    // * 4 = 8 bytes interleaved, but 4 non-interleaved, since each buffer carries one channel.
    outASBD.mBytesPerPacket =
        (inIsNonInterleaved ? 1 : inChannelsPerFrame) * (inTotalBitsPerChannel / 8);
    outASBD.mFramesPerPacket = 1;
    // With one frame per packet the two sizes agree; this reads the value stored above, so it must
    // come after it.
    outASBD.mBytesPerFrame = outASBD.mBytesPerPacket;
    outASBD.mChannelsPerFrame = inChannelsPerFrame;
    outASBD.mBitsPerChannel = inValidBitsPerChannel;
    // With this the whole record has been assigned, so the caller may pass an uninitialized one.
    outASBD.mReserved = 0;
}
#endif
