// The stereo track the real-host tests of the stereo variant play: two
// channels that differ everywhere an effect could mix them up
// (signals::stereoPair: a tone on the left, a three-note chord on the right,
// a noise burst on each at a different time, each side silent for a stretch
// while the other sounds), at half its level so that neither the input nor
// the effect's output comes near full scale, where Audacity's 16-bit export
// would clip.
//
// Half a second of silence comes first. Now and then Ardour 7.3's export
// hands a plug-in silence in place of the first 1280 samples of the track
// (seen twice in a batch of 12 exports of a track that sounded from its
// first sample, and in none of some 30 others; with the VST 2 and with the
// LV2 plug-in alike: the export silent there, and the effect's memory of
// those samples missing from what follows); a track that starts silent
// sounds the same either way.
#pragma once

#include "SignalHelpers.h"

#include <cstddef>
#include <vector>

namespace daw {

constexpr size_t kStereoLeadIn = 22050;

inline signals::StereoPair stereoInput(size_t length) {
    const signals::StereoPair sound = signals::stereoPair(length - kStereoLeadIn);
    signals::StereoPair pair{std::vector<float>(kStereoLeadIn, 0.0f), std::vector<float>(kStereoLeadIn, 0.0f)};
    for (float s : sound.left) pair.left.push_back(0.5f * s);
    for (float s : sound.right) pair.right.push_back(0.5f * s);
    return pair;
}

// Where both channels sound: from the end of the silence before the sound to
// where stereoPair silences the left (40 % into its sound; the right
// follows at 70 %).
inline size_t bothSoundFrom() { return kStereoLeadIn; }
inline size_t bothSoundUntil(size_t length) {
    return kStereoLeadIn + static_cast<size_t>(0.4 * static_cast<double>(length - kStereoLeadIn));
}

}  // namespace daw
