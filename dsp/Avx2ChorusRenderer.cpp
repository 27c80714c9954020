// The block renderer's passes in AVX2, compiled for that target function by function so the
// rest of the program, and every inline function it shares with this file, stays baseline.
#include "dsp/ChorusRenderer.h"

#if defined(__x86_64__)

#include "dsp/ChorusBlock.h"
#include "dsp/ChorusPasses.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#define QUAVELLE_AVX2 __attribute__((target("avx2,fma")))

// The C library's vector entry points (x86-64 vector ABI, AVX2 variants).
extern "C" {
QUAVELLE_AVX2 __m256d _ZGVdN4v_sin(__m256d);
QUAVELLE_AVX2 __m256d _ZGVdN4v_cos(__m256d);
QUAVELLE_AVX2 __m256 _ZGVdN8v_sinf(__m256);
QUAVELLE_AVX2 __m256 _ZGVdN8v_cosf(__m256);
}

namespace Quavelle {

namespace {

QUAVELLE_AVX2 inline void transpose8(__m256 (&r)[8]) {
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Each lane widened to double, times factor, rounded back to single: the engine's double
// products of a single-precision quantity.
QUAVELLE_AVX2 inline __m256 cvtDoubleProduct(__m256 value, __m256d factor) {
    const __m256d lo = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(value)), factor);
    const __m256d hi = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(value, 1)), factor);
    return _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo));
}

// The same product from single-precision pieces: factor split into two floats, the product
// with the larger one made exact by a fused multiply-add. It is the double product's rounding
// but for the rare lane where rounding twice differs from rounding once, and needs no
// conversions, the slowest operations of the modulation.
QUAVELLE_AVX2 inline __m256 splitProduct(__m256 value, double factor) {
    const float high = static_cast<float>(factor);
    const float low = static_cast<float>(factor - high);
    const __m256 product = _mm256_mul_ps(value, _mm256_set1_ps(high));
    const __m256 error = _mm256_fmsub_ps(value, _mm256_set1_ps(high), product);
    return _mm256_add_ps(product, _mm256_fmadd_ps(value, _mm256_set1_ps(low), error));
}

template <bool kVectorMath> struct Avx2Passes : ChorusPasses {
    // A float times a double, rounded to float: exactly where the sines are the library's,
    // so that renderer equals the reference bit for bit.
    QUAVELLE_AVX2 static __m256 product(__m256 value, double factor) {
        if constexpr (kVectorMath)
            return splitProduct(value, factor);
        else
            return cvtDoubleProduct(value, _mm256_set1_pd(factor));
    }

    // 0.5 + 0.5 sin(2 pi sum) for four or eight phase sums, the sine in double.
    QUAVELLE_AVX2 static __m128 unitSines4(__m128 sums) {
        const __m256d half = _mm256_set1_pd(0.5);
        __m256d x = _mm256_mul_pd(_mm256_cvtps_pd(sums), _mm256_set1_pd(kTwoPi));
        if constexpr (kVectorMath)
            x = _ZGVdN4v_sin(x);
        else
            x = scalarSines(x);
        return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(half, x), half));
    }

    QUAVELLE_AVX2 static __m256 unitSines(__m256 sums) {
        const __m128 lo = unitSines4(_mm256_castps256_ps128(sums));
        const __m128 hi = unitSines4(_mm256_extractf128_ps(sums, 1));
        return _mm256_set_m128(hi, lo);
    }

    QUAVELLE_AVX2 static __m256d scalarSines(__m256d x) {
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, x);
        for (double& lane : lanes)
            lane = std::sin(lane);
        return _mm256_load_pd(lanes);
    }

    QUAVELLE_AVX2 static void sinCos(__m256 angle, __m256& sine, __m256& cosine) {
        if constexpr (kVectorMath) {
            // Lane by lane, so a frame's gains do not depend on the frames beside it.
            const int inside = withinPanRange(angle);
            if (inside == 0xff) {
                panSinCos(angle, sine, cosine);
                return;
            }
            sine = _ZGVdN8v_sinf(angle);
            cosine = _ZGVdN8v_cosf(angle);
            if (inside != 0) {
                __m256 s;
                __m256 c;
                panSinCos(angle, s, c);
                const __m256 lanes = _mm256_castsi256_ps(_mm256_cmpgt_epi32(
                    _mm256_and_si256(_mm256_set1_epi32(inside),
                                     _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
                    _mm256_setzero_si256()));
                sine = _mm256_blendv_ps(sine, s, lanes);
                cosine = _mm256_blendv_ps(cosine, c, lanes);
            }
        } else {
            alignas(32) float a[8];
            alignas(32) float s[8];
            alignas(32) float c[8];
            _mm256_store_ps(a, angle);
            for (int i = 0; i < 8; ++i)
                ::sincosf(a[i], &s[i], &c[i]);
            sine = _mm256_load_ps(s);
            cosine = _mm256_load_ps(c);
        }
    }

    // Pan angles lie in 0..pi/2 for every parameter in range; there the library's general
    // range reduction is wasted work. A bit per lane that does.
    QUAVELLE_AVX2 static int withinPanRange(__m256 angle) {
        const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), angle);
        return _mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(1.6f), _CMP_LE_OQ));
    }

    // Sine and cosine for |angle| <= 1.6 from polynomials fitted over that range: within one
    // float ulp of the library's results (checked over every float of 0..pi/2), in eleven
    // multiply-adds for eight lanes.
    QUAVELLE_AVX2 static void panSinCos(__m256 x, __m256& sine, __m256& cosine) {
        const __m256 z = _mm256_mul_ps(x, x);
        __m256 s = _mm256_set1_ps(2.5996645960e-06f);
        s = _mm256_fmadd_ps(s, z, _mm256_set1_ps(-1.9806887853e-04f));
        s = _mm256_fmadd_ps(s, z, _mm256_set1_ps(8.3330299087e-03f));
        s = _mm256_fmadd_ps(s, z, _mm256_set1_ps(-1.6666658157e-01f));
        sine = _mm256_fmadd_ps(_mm256_mul_ps(s, z), x, x);
        __m256 c = _mm256_set1_ps(-2.6019251916e-07f);
        c = _mm256_fmadd_ps(c, z, _mm256_set1_ps(2.4758656810e-05f));
        c = _mm256_fmadd_ps(c, z, _mm256_set1_ps(-1.3888341808e-03f));
        c = _mm256_fmadd_ps(c, z, _mm256_set1_ps(4.1666636111e-02f));
        c = _mm256_fmadd_ps(c, z, _mm256_set1_ps(-0.5f));
        cosine = _mm256_fmadd_ps(c, z, _mm256_set1_ps(1.0f));
    }

    static bool quarterTurn(const VoiceShape& v) {
        return kVectorMath && v.random >= 0.0f && v.random <= 1.0f;
    }

    QUAVELLE_AVX2 static void panGains(bool quarterTurn, __m256 angle, __m256& sine,
                                       __m256& cosine) {
        if (quarterTurn)
            panSinCos(angle, sine, cosine);
        else
            sinCos(angle, sine, cosine);
    }

    // Whole groups of eight frames in passes over the chunk, eight frames wide: the library's
    // sine routines are long dependency chains, and in a loop doing little else consecutive
    // calls overlap. Frames short of a group go one by one, eight oscillators or four voices
    // wide. Every value comes from the same routine either way, so the output does not depend
    // on where block boundaries fall.
    QUAVELLE_AVX2 static float modulation(Oscillators& osc, const VoiceShape (&voices)[4],
                                          const Modulation& out, int count) {
        if constexpr (kVectorMath)
            return steppedModulation(osc, voices, out, count);
        else
            return libraryModulation(osc, voices, out, count);
    }

    QUAVELLE_AVX2 static float libraryModulation(Oscillators& osc, const VoiceShape (&voices)[4],
                                                 const Modulation& out, int count) {
        const int whole = count / 8 * 8;
        float smallest = std::numeric_limits<float>::infinity();
        if (whole > 0) {
            phaseSums(osc, out.sums, whole);
            for (float* sums : out.sums)
                for (int n = 0; n < whole; n += 8)
                    _mm256_storeu_ps(sums + n, unitSines(_mm256_loadu_ps(sums + n)));
            for (int v = 0; v < 4; ++v) {
                smallest = std::min(smallest, voiceModulation(voices[v], out.sums[v],
                                                              out.sums[4 + v], out.delay[v],
                                                              out.gainL[v], out.gainR[v], whole));
            }
        }
        if (whole < count) {
            for (int n = whole; n < count; ++n)
                smallest = std::min(smallest, modulateFrame(osc, voices, out, n));
        }
        return smallest;
    }

    // The sweep and drift sines from rotation recurrences across the eight oscillators,
    // stepped with the phases (the drifts every kDriftStep frames), instead of eight library
    // sines a frame.
    QUAVELLE_AVX2 static float steppedModulation(Oscillators& osc, const VoiceShape (&voices)[4],
                                                 const Modulation& out, int count) {
        SineRecurrence& r = *out.recurrence;
        for (int k = 0; k < kOscillators; ++k) {
            if (!steppable(osc.phase[k], osc.increment[k], osc.offset[k],
                           k < 4 ? 0x1p-6f : 0x1p-15f)) {
                r.valid = false;
                return libraryModulation(osc, voices, out, count);
            }
        }
        restart(r, osc);

        const int whole = count / 8 * 8;
        __m256 p = _mm256_loadu_ps(osc.phase);
        const __m256 increment = _mm256_loadu_ps(osc.increment);
        const __m256 offset = _mm256_loadu_ps(osc.offset);
        const Steps rotation = loadSteps(r);
        Stepper t = load(r);
        // Local copies the loop's stores cannot alias.
        float* sums[kOscillators];
        std::copy(out.sums, out.sums + kOscillators, sums);
        for (int n = 0; n < whole; n += 8) {
            __m256 rows[8];
            // Only a group that reaches the next anchor looks for it frame by frame; the
            // others know from their first frame which frames end a drift step.
            if (t.frame > SineRecurrence::kSpan - 8) {
                for (__m256& row : rows)
                    row = unitSinesStepped<true>(r, rotation, t, p, increment, offset,
                                                 endsDriftStep(t));
            } else if (endsDriftStep(t)) {
                steppedGroup<true>(r, rotation, t, p, increment, offset, rows, kEight);
            } else {
                steppedGroup<false>(r, rotation, t, p, increment, offset, rows, kEight);
            }
            transpose8(rows);
            for (int k = 0; k < kOscillators; ++k)
                _mm256_storeu_ps(sums[k] + n, rows[k]);
        }
        for (int n = whole; n < count; ++n) {
            alignas(32) float row[8];
            _mm256_store_ps(row, unitSinesStepped<true>(r, rotation, t, p, increment, offset,
                                                        endsDriftStep(t)));
            for (int k = 0; k < kOscillators; ++k)
                out.sums[k][n] = row[k];
        }
        store(t, r);
        _mm256_storeu_ps(osc.phase, p);
        _mm256_storeu_ps(r.phase, p);

        float smallest = std::numeric_limits<float>::infinity();
        for (int v = 0; v < 4; ++v) {
            if (whole > 0)
                smallest = std::min(smallest, voiceModulation(voices[v], out.sums[v],
                                                              out.sums[4 + v], out.delay[v],
                                                              out.gainL[v], out.gainR[v], whole));
            // The last group is computed whole and only its first frames are kept.
            if (whole < count) {
                voiceModulation(voices[v], out.sums[v] + whole, out.sums[4 + v] + whole,
                                out.delay[v] + whole, out.gainL[v] + whole, out.gainR[v] + whole,
                                8);
                for (int n = whole; n < count; ++n)
                    smallest = std::min(smallest, out.delay[v][n]);
            }
        }
        return smallest;
    }

    // The recurrence assumes phases that stay in 0..1 and sums that move by well under a cycle
    // a group; the drifts' first-order correction between steps stays far below a float ulp
    // for increments below 2^-15 a frame. Anything else takes the library sine.
    static bool steppable(float phase, float increment, float offset, float limit) {
        return phase >= 0.0f && phase < 1.0f && increment >= 0.0f && increment < limit &&
               offset >= 0.0f && offset <= 1.0f;
    }

    // Keeps the recurrence going where the last call left the oscillators as they are now,
    // else anchors it at this call's first frame.
    QUAVELLE_AVX2 static void restart(SineRecurrence& r, const Oscillators& osc) {
        bool sameSteps = r.valid;
        bool continues = r.valid;
        for (int k = 0; k < kOscillators; ++k) {
            sameSteps = sameSteps && r.increment[k] == osc.increment[k];
            continues = continues && r.phase[k] == osc.phase[k] && r.offset[k] == osc.offset[k];
        }
        if (sameSteps && continues)
            return;
        if (!sameSteps)
            setSteps(r, osc.increment);
        std::copy(osc.increment, osc.increment + kOscillators, r.increment);
        std::copy(osc.offset, osc.offset + kOscillators, r.offset);
        r.valid = true;
        r.frame = SineRecurrence::kSpan; // the first frame anchors
    }

    // The drifts' recurrence steps every kDriftStep frames; the frames between take a
    // first-order correction from the step's start.
    static constexpr int kDriftStep = 2;
    static_assert(SineRecurrence::kSpan % kDriftStep == 0);

    QUAVELLE_AVX2 static void setSteps(SineRecurrence& r, const float (&increment)[kOscillators]) {
        for (int h = 0; h < 2; ++h) {
            const __m256d step = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(increment + 4 * h)),
                                               _mm256_set1_pd(kTwoPi * (h == 0 ? 1 : kDriftStep)));
            _mm256_storeu_pd(r.stepSine + 4 * h, _ZGVdN4v_sin(step));
            _mm256_storeu_pd(r.stepCosine + 4 * h, _ZGVdN4v_cos(step));
        }
    }

    // The recurrence's moving state in registers for the length of a call, scaled as the unit
    // sine and its slope use it.
    struct Stepper {
        __m256d halfSine[2] = {};
        __m256d piCosine[2] = {};
        __m256d idealSum[2] = {};
        int frame = 0;
    };

    // Its constants, where no store to the call's float arrays can change them: the step's
    // ideal increment and cosine, and its sine scaled for each of the two scaled states. A
    // step is a frame for the sweeps and kDriftStep frames for the drifts.
    struct Steps {
        alignas(32) double increment[8] = {};
        alignas(32) double cosine[8] = {};
        alignas(32) double sineToHalf[8] = {}; // sin / 2 pi
        alignas(32) double sineToPi[8] = {};   // sin x 2 pi
    };

    QUAVELLE_AVX2 static Steps loadSteps(const SineRecurrence& r) {
        Steps k;
        for (int h = 0; h < 2; ++h) {
            const __m256d sine = _mm256_loadu_pd(r.stepSine + 4 * h);
            _mm256_store_pd(k.increment + 4 * h,
                            _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(r.increment + 4 * h)),
                                          _mm256_set1_pd(h == 0 ? 1.0 : kDriftStep)));
            _mm256_store_pd(k.cosine + 4 * h, _mm256_loadu_pd(r.stepCosine + 4 * h));
            _mm256_store_pd(k.sineToHalf + 4 * h, _mm256_div_pd(sine, _mm256_set1_pd(kTwoPi)));
            _mm256_store_pd(k.sineToPi + 4 * h, _mm256_mul_pd(sine, _mm256_set1_pd(kTwoPi)));
        }
        return k;
    }

    QUAVELLE_AVX2 static Stepper load(const SineRecurrence& r) {
        Stepper t;
        for (int h = 0; h < 2; ++h) {
            t.halfSine[h] = _mm256_loadu_pd(r.halfSine + 4 * h);
            t.piCosine[h] = _mm256_loadu_pd(r.piCosine + 4 * h);
            t.idealSum[h] = _mm256_loadu_pd(r.idealSum + 4 * h);
        }
        t.frame = r.frame;
        return t;
    }

    QUAVELLE_AVX2 static void store(const Stepper& t, SineRecurrence& r) {
        for (int h = 0; h < 2; ++h) {
            _mm256_storeu_pd(r.halfSine + 4 * h, t.halfSine[h]);
            _mm256_storeu_pd(r.piCosine + 4 * h, t.piCosine[h]);
            _mm256_storeu_pd(r.idealSum + 4 * h, t.idealSum[h]);
        }
        r.frame = t.frame;
    }

    static constexpr auto kEight = std::make_index_sequence<8>{};

    static bool endsDriftStep(const Stepper& t) { return t.frame % kDriftStep == kDriftStep - 1; }

    // Eight frames with no anchor among them, the first ending a drift step or not; with
    // steps of two frames, every other frame ends one.
    static_assert(kDriftStep == 2);
    template <bool kFirstEndsStep, std::size_t... j>
    QUAVELLE_AVX2 __attribute__((always_inline)) static void
    steppedGroup(SineRecurrence& r, const Steps& rotation, Stepper& t, __m256& p, __m256 increment,
                 __m256 offset, __m256 (&rows)[8], std::index_sequence<j...>) {
        ((rows[j] = unitSinesStepped<false>(r, rotation, t, p, increment, offset,
                                            (j % kDriftStep == 0) == kFirstEndsStep)),
         ...);
    }

    // Unit sines of one frame's eight phase sums, then one step of the phases and the
    // recurrence. Where a phase wraps, its sum drops by a whole cycle; so does the ideal sum.
    template <bool kMayAnchor>
    QUAVELLE_AVX2 __attribute__((always_inline)) static __m256
    unitSinesStepped(SineRecurrence& r, const Steps& rotation, Stepper& t, __m256& p,
                     __m256 increment, __m256 offset, bool endsStep) {
        __m256 stays;
        const __m256 sums = stepPhases(p, increment, offset, stays);
        if (kMayAnchor && t.frame == SineRecurrence::kSpan) {
            anchor(r, sums);
            t = load(r);
        }
        const __m128 lo = unitSinesStepped(rotation, t, 0, _mm256_castps256_ps128(sums));
        const __m128 hi = unitSinesStepped(rotation, t, 1, _mm256_extractf128_ps(sums, 1));
        if (endsStep)
            rotate(rotation, t, 1);
        ++t.frame;
        const int wraps = _mm256_movemask_ps(stays) ^ 0xff;
        if (__builtin_expect(wraps != 0, 0))
            wrapIdeal(t, wraps);
        return _mm256_set_m128(hi, lo);
    }

    QUAVELLE_AVX2 static void wrapIdeal(Stepper& t, int wraps) {
        for (int h = 0; h < 2; ++h) {
            const int bits = (wraps >> (4 * h)) & 0xf;
            const __m256d lanes = _mm256_castsi256_pd(_mm256_setr_epi64x(
                bits & 1 ? -1 : 0, bits & 2 ? -1 : 0, bits & 4 ? -1 : 0, bits & 8 ? -1 : 0));
            t.idealSum[h] = _mm256_sub_pd(t.idealSum[h], _mm256_and_pd(lanes, _mm256_set1_pd(1.0)));
        }
    }

    // Four lanes of it: the sweeps (h = 0) or the drifts (h = 1). The recurrence follows the
    // ideal sums anchor + step x increment, less the cycles wrapped; the actual
    // single-precision sums differ from them by rounding, a few millionths of a cycle at most
    // between anchors, and a drift's also by the frames since its step, which a second-order
    // correction covers far below a float's last bit.
    QUAVELLE_AVX2 __attribute__((always_inline)) static __m128
    unitSinesStepped(const Steps& rotation, Stepper& t, int h, __m128 sums) {
        const __m256d hS = t.halfSine[h];
        const __m256d pC = t.piCosine[h];
        const __m256d delta = _mm256_sub_pd(_mm256_cvtps_pd(sums), t.idealSum[h]);
        // 0.5 + 0.5 sin(a + d), d = 2 pi delta, to second order in d:
        // 0.5 + 0.5 sin a + delta (pi cos a - 2 pi^2 delta x 0.5 sin a).
        // The drifts (h = 1) only turn pan angles, whose float ulp is several times the
        // second-order term even a frame after a step; the first order does for them.
        __m256d slope = pC;
        if (h == 0)
            slope =
                _mm256_fnmadd_pd(_mm256_mul_pd(delta, _mm256_set1_pd(2.0 * kPi * kPi)), hS, slope);
        const __m256d value = _mm256_fmadd_pd(delta, slope, hS);
        if (h == 0)
            rotate(rotation, t, 0);
        return _mm256_cvtpd_ps(_mm256_add_pd(value, _mm256_set1_pd(0.5)));
    }

    // One step of half h of the recurrence: a frame for the sweeps, kDriftStep frames for the
    // drifts.
    QUAVELLE_AVX2 __attribute__((always_inline)) static void rotate(const Steps& rotation,
                                                                    Stepper& t, int h) {
        const __m256d hS = t.halfSine[h];
        const __m256d pC = t.piCosine[h];
        const __m256d c = _mm256_load_pd(rotation.cosine + 4 * h);
        t.halfSine[h] =
            _mm256_fmadd_pd(hS, c, _mm256_mul_pd(pC, _mm256_load_pd(rotation.sineToHalf + 4 * h)));
        t.piCosine[h] =
            _mm256_fmsub_pd(pC, c, _mm256_mul_pd(hS, _mm256_load_pd(rotation.sineToPi + 4 * h)));
        t.idealSum[h] = _mm256_add_pd(t.idealSum[h], _mm256_load_pd(rotation.increment + 4 * h));
    }

    QUAVELLE_AVX2 __attribute__((noinline)) static void anchor(SineRecurrence& r, __m256 sums) {
        r.frame = 0;
        for (int h = 0; h < 2; ++h) {
            const int lane = 4 * h;
            const __m256d sum = _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(sums)
                                                       : _mm256_extractf128_ps(sums, 1));
            const __m256d angle = _mm256_mul_pd(sum, _mm256_set1_pd(kTwoPi));
            _mm256_storeu_pd(r.idealSum + lane, sum);
            _mm256_storeu_pd(r.halfSine + lane,
                             _mm256_mul_pd(_mm256_set1_pd(0.5), _ZGVdN4v_sin(angle)));
            _mm256_storeu_pd(r.piCosine + lane,
                             _mm256_mul_pd(_mm256_set1_pd(kPi), _ZGVdN4v_cos(angle)));
        }
    }

    // One frame: the phase sums of all oscillators, then the four voices' quantities from
    // the same vector functions as whole groups, in every lane. Returns the frame's smallest
    // delay.
    QUAVELLE_AVX2 static float modulateFrame(Oscillators& osc, const VoiceShape (&voices)[4],
                                             const Modulation& out, int n) {
        __m256 p = _mm256_loadu_ps(osc.phase);
        const __m256 sums =
            stepPhases(p, _mm256_loadu_ps(osc.increment), _mm256_loadu_ps(osc.offset));
        _mm256_storeu_ps(osc.phase, p);
        alignas(32) float sines[8];
        _mm256_store_ps(sines, unitSines(sums));
        float smallest = std::numeric_limits<float>::infinity();
        for (int v = 0; v < 4; ++v) {
            const float delay = _mm256_cvtss_f32(delaySamples(voices[v], _mm256_set1_ps(sines[v])));
            __m256 sine;
            __m256 cosine;
            panGains(quarterTurn(voices[v]), panAngles(voices[v], _mm256_set1_ps(sines[4 + v])),
                     sine, cosine);
            out.delay[v][n] = delay;
            out.gainL[v][n] = _mm256_cvtss_f32(cosine);
            out.gainR[v][n] = _mm256_cvtss_f32(sine);
            smallest = std::min(smallest, delay);
        }
        return smallest;
    }

    // The oscillators step frame by frame in one vector across the eight of them; each group
    // of eight frames is then turned into one vector per oscillator. count is a multiple of 8.
    QUAVELLE_AVX2 static void phaseSums(Oscillators& osc, float* const sums[kOscillators],
                                        int count) {
        __m256 p = _mm256_loadu_ps(osc.phase);
        const __m256 increment = _mm256_loadu_ps(osc.increment);
        const __m256 offset = _mm256_loadu_ps(osc.offset);
        for (int n = 0; n < count; n += 8) {
            __m256 rows[8];
            for (__m256& row : rows)
                row = stepPhases(p, increment, offset);
            transpose8(rows);
            for (int k = 0; k < kOscillators; ++k)
                _mm256_storeu_ps(sums[k] + n, rows[k]);
        }
        _mm256_storeu_ps(osc.phase, p);
    }

    // Delay and pan gains per frame; returns the smallest delay. count is a multiple of 8.
    // With random in range every pan angle lies within a quarter turn. Where the line's
    // samples per millisecond are a float (48 and 96 kHz), the double product of two floats
    // is exact, so its rounding is the float product's.
    QUAVELLE_AVX2 static float voiceModulation(const VoiceShape& shape, const float* sweep,
                                               const float* drift, float* delay, float* gainL,
                                               float* gainR, int count) {
        const bool floatScale =
            static_cast<double>(static_cast<float>(shape.samplesPerMs)) == shape.samplesPerMs;
        if (quarterTurn(shape))
            return floatScale
                       ? voiceLoop<true, true>(shape, sweep, drift, delay, gainL, gainR, count)
                       : voiceLoop<true, false>(shape, sweep, drift, delay, gainL, gainR, count);
        return floatScale
                   ? voiceLoop<false, true>(shape, sweep, drift, delay, gainL, gainR, count)
                   : voiceLoop<false, false>(shape, sweep, drift, delay, gainL, gainR, count);
    }

    template <bool kQuarterTurn, bool kFloatScale>
    QUAVELLE_AVX2 static float voiceLoop(const VoiceShape& shape, const float* sweep,
                                         const float* drift, float* delay, float* gainL,
                                         float* gainR, int count) {
        // A copy the stores below cannot alias, so its constants stay in registers.
        const VoiceShape v = shape;
        __m256 smallest = _mm256_set1_ps(std::numeric_limits<float>::infinity());
        for (int n = 0; n < count; n += 8) {
            const __m256 d = delaySamples<kFloatScale>(v, _mm256_loadu_ps(sweep + n));
            smallest = _mm256_min_ps(smallest, d);
            _mm256_storeu_ps(delay + n, d);
            __m256 sine;
            __m256 cosine;
            panGains(kQuarterTurn, panAngles(v, _mm256_loadu_ps(drift + n)), sine, cosine);
            _mm256_storeu_ps(gainL + n, cosine);
            _mm256_storeu_ps(gainR + n, sine);
        }
        alignas(32) float lanes[8];
        _mm256_store_ps(lanes, smallest);
        return *std::min_element(lanes, lanes + 8);
    }

    // The phase sums of this frame, then one step of every oscillator.
    QUAVELLE_AVX2 static __m256 stepPhases(__m256& p, __m256 increment, __m256 offset) {
        __m256 stays;
        return stepPhases(p, increment, offset, stays);
    }

    // stays: the lanes whose phase did not wrap.
    QUAVELLE_AVX2 static __m256 stepPhases(__m256& p, __m256 increment, __m256 offset,
                                           __m256& stays) {
        const __m256 sums = _mm256_add_ps(offset, p);
        const __m256 one = _mm256_set1_ps(1.0f);
        const __m256 next = _mm256_add_ps(p, increment);
        stays = _mm256_cmp_ps(next, one, _CMP_LT_OQ);
        p = _mm256_blendv_ps(_mm256_sub_ps(next, one), next, stays);
        return sums;
    }

    template <bool kFloatScale = false>
    QUAVELLE_AVX2 static __m256 delaySamples(const VoiceShape& v, __m256 sweep) {
        const __m256 ms =
            _mm256_add_ps(_mm256_set1_ps(v.baseDelayMs),
                          _mm256_mul_ps(_mm256_set1_ps(v.depth),
                                        _mm256_sub_ps(_mm256_mul_ps(sweep, _mm256_set1_ps(6.0f)),
                                                      _mm256_set1_ps(3.0f))));
        const __m256 samples =
            kFloatScale ? _mm256_mul_ps(ms, _mm256_set1_ps(static_cast<float>(v.samplesPerMs)))
                        : product(ms, v.samplesPerMs);
        // max and min return their second operand for a NaN, as the scalar clamp does.
        return _mm256_min_ps(_mm256_set1_ps(v.maxDelay),
                             _mm256_max_ps(samples, _mm256_set1_ps(1.0f)));
    }

    QUAVELLE_AVX2 static __m256 panAngles(const VoiceShape& v, __m256 drift) {
        const float r4 = v.random * 0.25f;
        if constexpr (kVectorMath) {
            // pi (2 drift r4 - r4 + 0.25) in one multiply-add: a float ulp or so of the angle,
            // a ten-millionth of a gain.
            return _mm256_fmadd_ps(drift, _mm256_set1_ps(static_cast<float>(2.0 * kPi * r4)),
                                   _mm256_set1_ps(static_cast<float>(kPi * (0.25 - r4))));
        } else {
            // 2 drift is exact, so (2 drift) r4 is drift (2 r4).
            const __m256 a = _mm256_add_ps(
                _mm256_sub_ps(_mm256_mul_ps(drift, _mm256_set1_ps(2.0f * r4)), _mm256_set1_ps(r4)),
                _mm256_set1_ps(0.25f));
            return product(a, kPi);
        }
    }

    QUAVELLE_AVX2 static void wetSignal(const Tap (&voices)[4], float spread, float* wetL,
                                        float* wetR, int count) {
        const __m256 zero = _mm256_setzero_ps();
        const __m256 scale = _mm256_set1_ps(kWetScale);
        const __m256 half = _mm256_set1_ps(0.5f);
        const __m256 spreadV = _mm256_set1_ps(spread);
        const int whole = count / 8 * 8;
        // Each voice's line constants as vectors once for the stretch, not once a group.
        TapLanes lanes[4];
        for (int v = 0; v < 4; ++v)
            lanes[v] = tapLanes(voices[v], whole);
        int n = 0;
        for (; n < whole; n += 8) {
            __m256 sumL = zero;
            __m256 sumR = zero;
            const __m256i frame = _mm256_set1_epi32(n);
            const __m256 frameF = _mm256_set1_ps(static_cast<float>(n));
            for (int voice = 0; voice < 4; ++voice) {
                const Tap& v = voices[voice];
                const TapLanes& c = lanes[voice];
                const __m256i last = c.last;
                const __m256 lengthF = c.lengthF;
                // The write index after each frame's write; a stretch wraps at most once.
                __m256 w;
                if (c.writesInside) {
                    w = _mm256_add_ps(c.firstWriteF, frameF);
                } else {
                    __m256i wi = _mm256_add_epi32(c.firstWrite, frame);
                    wi = _mm256_sub_epi32(wi,
                                          _mm256_and_si256(_mm256_cmpgt_epi32(wi, last), c.length));
                    w = _mm256_cvtepi32_ps(wi);
                }
                // Positions before the line's start wrap round, and one that rounds up to the
                // length reads slot 0. No position at or past the start reaches the length.
                __m256 r = _mm256_sub_ps(w, _mm256_loadu_ps(v.delay + n));
                r = _mm256_add_ps(r, _mm256_and_ps(_mm256_cmp_ps(r, zero, _CMP_NGE_UQ), lengthF));
                r = _mm256_and_ps(r, _mm256_cmp_ps(r, lengthF, _CMP_LT_OQ));

                const __m256i i0 = _mm256_cvttps_epi32(r);
                const __m256 frac =
                    _mm256_sub_ps(r, _mm256_round_ps(r, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
                __m256 b0;
                __m256 b1;
                readPairs(v, i0, last, b0, b1);
                const __m256 tap = _mm256_add_ps(b0, _mm256_mul_ps(frac, _mm256_sub_ps(b1, b0)));
                sumL = _mm256_add_ps(sumL, _mm256_mul_ps(_mm256_loadu_ps(v.gainL + n), tap));
                sumR = _mm256_add_ps(sumR, _mm256_mul_ps(_mm256_loadu_ps(v.gainR + n), tap));
            }
            const __m256 wL = _mm256_mul_ps(sumL, scale);
            const __m256 wR = _mm256_mul_ps(sumR, scale);
            const __m256 mid = _mm256_mul_ps(_mm256_add_ps(wL, wR), half);
            _mm256_storeu_ps(wetL + n,
                             _mm256_add_ps(mid, _mm256_mul_ps(_mm256_sub_ps(wL, mid), spreadV)));
            _mm256_storeu_ps(wetR + n,
                             _mm256_add_ps(mid, _mm256_mul_ps(_mm256_sub_ps(wR, mid), spreadV)));
        }
        for (; n < count; ++n)
            wetFrame(voices, n, spread, wetL[n], wetR[n]);
    }

    // A delay line's constants in every lane, the write index after each of the stretch's
    // first eight writes (unwrapped, as int and float), and whether the first count frames
    // write before the line's end.
    struct TapLanes {
        __m256i firstWrite;
        __m256 firstWriteF;
        __m256i length;
        __m256i last;
        __m256 lengthF;
        bool writesInside;
    };

    QUAVELLE_AVX2 static TapLanes tapLanes(const Tap& v, int count) {
        const __m256i firstWrite = _mm256_add_epi32(_mm256_set1_epi32(v.writeIndex + 1),
                                                    _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        return TapLanes{firstWrite,
                        _mm256_cvtepi32_ps(firstWrite),
                        _mm256_set1_epi32(v.length),
                        _mm256_set1_epi32(v.length - 1),
                        _mm256_set1_ps(static_cast<float>(v.length)),
                        v.writeIndex + count <= v.length - 1};
    }

    // buffer[i0] and buffer[i1] per lane, i1 the slot after i0. The eight read positions of a
    // group advance by about one slot a frame, so they are mostly consecutive slots, and else
    // mostly fall in one window of sixteen slots (seventeen with the slot after): loads, or
    // loads and lane permutes, instead of a gather.
    QUAVELLE_AVX2 static void readPairs(const Tap& v, __m256i i0, __m256i last, __m256& b0,
                                        __m256& b1) {
        const int first = _mm_cvtsi128_si32(_mm256_castsi256_si128(i0));
        const __m256i rel = _mm256_sub_epi32(i0, _mm256_set1_epi32(first));
        // Positions one slot apart, as for a delay that moves by far less than a slot a frame:
        // plain loads.
        const __m256i apart = _mm256_cmpeq_epi32(rel, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        if (first + 9 <= v.length && _mm256_movemask_epi8(apart) == -1) {
            b0 = _mm256_loadu_ps(v.buffer + first);
            b1 = _mm256_loadu_ps(v.buffer + first + 1);
            return;
        }
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(rel, _mm256_set1_epi32(14)),
                                                _mm256_cmpgt_epi32(_mm256_setzero_si256(), rel));
        if (first + 17 <= v.length && _mm256_testz_si256(outside, outside)) {
            const float* const window = v.buffer + first;
            const __m256 low = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(8), rel));
            b0 = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(window + 8), rel),
                                  _mm256_permutevar8x32_ps(_mm256_loadu_ps(window), rel), low);
            b1 = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(window + 9), rel),
                                  _mm256_permutevar8x32_ps(_mm256_loadu_ps(window + 1), rel), low);
            return;
        }
        __m256i i1 = _mm256_add_epi32(i0, _mm256_set1_epi32(1));
        i1 = _mm256_andnot_si256(_mm256_cmpgt_epi32(i1, last), i1);
        b0 = _mm256_i32gather_ps(v.buffer, i0, 4);
        b1 = _mm256_i32gather_ps(v.buffer, i1, 4);
    }

    // The four filters side by side in one vector: one dependency chain per frame.
    struct FilterLanes {
        __m256d b0, b1, b2, a1, a2, z1, z2;
    };

    QUAVELLE_AVX2 static FilterLanes loadLanes(const Filters& f) {
        const Biquad(&q)[4] = f.lane;
        return FilterLanes{_mm256_setr_pd(q[0].b0, q[1].b0, q[2].b0, q[3].b0),
                           _mm256_setr_pd(q[0].b1, q[1].b1, q[2].b1, q[3].b1),
                           _mm256_setr_pd(q[0].b2, q[1].b2, q[2].b2, q[3].b2),
                           _mm256_setr_pd(q[0].a1, q[1].a1, q[2].a1, q[3].a1),
                           _mm256_setr_pd(q[0].a2, q[1].a2, q[2].a2, q[3].a2),
                           _mm256_setr_pd(q[0].z1, q[1].z1, q[2].z1, q[3].z1),
                           _mm256_setr_pd(q[0].z2, q[1].z2, q[2].z2, q[3].z2)};
    }

    QUAVELLE_AVX2 static void storeStates(const FilterLanes& l, Filters& f, bool keepLane1) {
        alignas(32) double z1[4];
        alignas(32) double z2[4];
        _mm256_store_pd(z1, l.z1);
        _mm256_store_pd(z2, l.z2);
        for (int i = 0; i < 4; ++i) {
            if (i == 1 && keepLane1)
                continue;
            f.lane[i].z1 = z1[i];
            f.lane[i].z2 = z2[i];
        }
    }

    QUAVELLE_AVX2 static __m128 filterStep(FilterLanes& l, __m128 input) {
        const __m256d x = _mm256_cvtps_pd(input);
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(l.b0, x), l.z1);
        l.z1 = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(l.b1, x), l.z2), _mm256_mul_pd(l.a1, y));
        l.z2 = _mm256_sub_pd(_mm256_mul_pd(l.b2, x), _mm256_mul_pd(l.a2, y));
        return _mm256_cvtpd_ps(y);
    }

    // Four frames whose lanes come as four arrays' runs: turned into frames, filtered, and the
    // outputs turned back into runs, with no per-lane loads and stores.
    QUAVELLE_AVX2 __attribute__((always_inline)) static void filterFour(FilterLanes& l,
                                                                        __m128 (&x)[4]) {
        _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]);
        for (__m128& frame : x)
            frame = filterStep(l, frame);
        _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]);
    }

    QUAVELLE_AVX2 static void filterStereo(Filters& f, const float* inL, const float* inR,
                                           const float* wetL, const float* wetR, float* dryL,
                                           float* dryR, float* feedbackL, float* feedbackR,
                                           int count) {
        FilterLanes l = loadLanes(f);
        filterRuns<true>(l, inL, inR, wetL, wetR, dryL, dryR, feedbackL, feedbackR, count);
        storeStates(l, f, false);
    }

    // Mono runs lane 1 idle on zeros and leaves its state alone.
    QUAVELLE_AVX2 static void filterMono(Filters& f, const float* in, const float* wetL,
                                         const float* wetR, float* dry, float* feedbackL,
                                         float* feedbackR, int count) {
        Filters idle = f;
        idle.lane[1] = Biquad{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        FilterLanes l = loadLanes(idle);
        filterRuns<false>(l, in, nullptr, wetL, wetR, dry, nullptr, feedbackL, feedbackR, count);
        storeStates(l, f, true);
    }

    // Non-finite input samples as 0.
    QUAVELLE_AVX2 static __m128 finiteOnly(__m128 x) {
        const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
        return _mm_and_ps(x,
                          _mm_cmple_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::max())));
    }

    template <bool kStereo>
    QUAVELLE_AVX2 __attribute__((always_inline)) static void
    filterRuns(FilterLanes& l, const float* inL, const float* inR, const float* wetL,
               const float* wetR, float* dryL, float* dryR, float* feedbackL, float* feedbackR,
               int count) {
        int n = 0;
        for (; n + 4 <= count; n += 4) {
            __m128 x[4] = {finiteOnly(_mm_loadu_ps(inL + n)),
                           kStereo ? finiteOnly(_mm_loadu_ps(inR + n)) : _mm_setzero_ps(),
                           _mm_loadu_ps(wetL + n), _mm_loadu_ps(wetR + n)};
            filterFour(l, x);
            _mm_storeu_ps(dryL + n, x[0]);
            if constexpr (kStereo)
                _mm_storeu_ps(dryR + n, x[1]);
            _mm_storeu_ps(feedbackL + n, x[2]);
            _mm_storeu_ps(feedbackR + n, x[3]);
        }
        for (; n < count; ++n) {
            const __m128 y = filterStep(l, _mm_setr_ps(SignalGuard::input(inL[n]),
                                                       kStereo ? SignalGuard::input(inR[n]) : 0.0f,
                                                       wetL[n], wetR[n]));
            _mm_store_ss(dryL + n, y);
            if constexpr (kStereo)
                _mm_store_ss(dryR + n, _mm_shuffle_ps(y, y, 1));
            _mm_store_ss(feedbackL + n, _mm_shuffle_ps(y, y, 2));
            _mm_store_ss(feedbackR + n, _mm_shuffle_ps(y, y, 3));
        }
    }

    // A feedback tail decays into subnormal floats, on which every later tap and product is
    // many times slower. With the vector sines the output is already held to a bound, and
    // replacing values below 2^-126 by zero in what goes into the delay lines moves it by far
    // less than that.
    QUAVELLE_AVX2 static __m256 withoutSubnormals(__m256 x) {
        if constexpr (kVectorMath) {
            const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
            const __m256 normal = _mm256_cmp_ps(
                magnitude, _mm256_set1_ps(std::numeric_limits<float>::min()), _CMP_GE_OQ);
            return _mm256_and_ps(x, normal);
        } else {
            return x;
        }
    }

    QUAVELLE_AVX2 static void delayInputStereo(const float* dryL, const float* dryR,
                                               const float* previousL, const float* previousR,
                                               float feedback, float* input, int count) {
        const __m256 fb = _mm256_set1_ps(feedback);
        const __m256 half = _mm256_set1_ps(0.5f);
        int n = 0;
        for (; n + 8 <= count; n += 8) {
            const __m256 dry = _mm256_add_ps(_mm256_loadu_ps(dryL + n), _mm256_loadu_ps(dryR + n));
            const __m256 back =
                _mm256_add_ps(_mm256_loadu_ps(previousL + n), _mm256_loadu_ps(previousR + n));
            _mm256_storeu_ps(input + n, withoutSubnormals(_mm256_mul_ps(
                                            _mm256_add_ps(dry, _mm256_mul_ps(fb, back)), half)));
        }
        ChorusPasses::delayInputStereo(dryL + n, dryR + n, previousL + n, previousR + n, feedback,
                                       input + n, count - n);
    }

    QUAVELLE_AVX2 static void delayInputMono(const float* dry, const float* previousL,
                                             const float* previousR, float feedback, float* input,
                                             int count) {
        const __m256 share = _mm256_set1_ps(0.5f * feedback);
        int n = 0;
        for (; n + 8 <= count; n += 8) {
            const __m256 back =
                _mm256_add_ps(_mm256_loadu_ps(previousL + n), _mm256_loadu_ps(previousR + n));
            _mm256_storeu_ps(input + n, withoutSubnormals(_mm256_add_ps(
                                            _mm256_loadu_ps(dry + n), _mm256_mul_ps(back, share))));
        }
        ChorusPasses::delayInputMono(dry + n, previousL + n, previousR + n, feedback, input + n,
                                     count - n);
    }

    // Inline rather than the C library's copy, whose start-up costs more than these runs of a
    // few hundred samples.
    QUAVELLE_AVX2 static void copyRun(const float* from, float* to, int count) {
        int n = 0;
        for (; n + 8 <= count; n += 8)
            _mm256_storeu_ps(to + n, _mm256_loadu_ps(from + n));
        for (; n < count; ++n)
            to[n] = from[n];
    }

    QUAVELLE_AVX2 static void mixOutput(const float* dry, const float* wet, float mix, float g,
                                        float* out, int count) {
        const __m256 m = _mm256_set1_ps(mix);
        const __m256 gain = _mm256_set1_ps(g);
        int n = 0;
        for (; n + 8 <= count; n += 8) {
            const __m256 d = _mm256_loadu_ps(dry + n);
            const __m256 crossfade =
                _mm256_add_ps(d, _mm256_mul_ps(m, _mm256_sub_ps(_mm256_loadu_ps(wet + n), d)));
            _mm256_storeu_ps(out + n, _mm256_add_ps(crossfade, _mm256_mul_ps(gain, crossfade)));
        }
        ChorusPasses::mixOutput(dry + n, wet + n, mix, g, out + n, count - n);
    }
};

using VectorMath = ChorusBlock<Avx2Passes<true>>;
using ScalarMath = ChorusBlock<Avx2Passes<false>>;

constexpr ChorusRenderer kAvx2VectorMath{"avx2", &VectorMath::processStereo, &VectorMath::process};
constexpr ChorusRenderer kAvx2ScalarMath{"avx2-scalar-sines", &ScalarMath::processStereo,
                                         &ScalarMath::process};

} // namespace

const ChorusRenderer* ChorusRenderer::avx2(bool vectorMath) {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        return nullptr;
    return vectorMath ? &kAvx2VectorMath : &kAvx2ScalarMath;
}

} // namespace Quavelle

#else

namespace Quavelle {

const ChorusRenderer* ChorusRenderer::avx2(bool) {
    return nullptr;
}

} // namespace Quavelle

#endif
