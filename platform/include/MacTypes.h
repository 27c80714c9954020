/*
 * Names the C scalar types; the 32-bit ones build on int, which stays 32 bits wide where long has
 * 64.
 */
#pragma once

/* Basic scalar types of the Apple C APIs, with the widths and signedness the API documents. */

typedef unsigned char UInt8;
typedef signed char SInt8;
typedef unsigned short UInt16;
typedef signed short SInt16;
typedef unsigned int UInt32;
typedef signed int SInt32;
typedef unsigned long long UInt64;
typedef signed long long SInt64;

typedef float Float32;
typedef double Float64;

/* Keeps only the low 8 bits of an int, so 256 becomes 0, where bool would give true. */
typedef unsigned char Boolean;

/* Too narrow for every OSStatus: 0x80008001 would shrink to -32767. */
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;

typedef UInt8 Byte;
typedef SInt8 SignedByte;
typedef char* Ptr;
typedef Ptr* Handle;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;
typedef UInt32 OptionBits;

typedef UInt16 UniChar;
typedef unsigned long UniCharCount;
typedef UInt32 UTF32Char;
typedef UInt16 UTF16Char;
typedef UInt8 UTF8Char;

enum { noErr = 0, kNilOptions = 0, unimpErr = -4, paramErr = -50, memFullErr = -108 };
