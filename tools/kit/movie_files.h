// Movie files of our own: short clips of moving colour with a tone, encoded with FFmpeg's
// own encoders (MPEG-4 part 2 pictures, MPEG audio layer II sound, in an AVI container)
// under the ".bik" names the game plays; the player recognises them by content.
#pragma once

#include <string>

namespace kit {

struct MovieSpec {
    int width = 160;
    int height = 120;
    int fps = 12;
    int frames = 12;
    int hue = 0;        // 0..5: the clip's main colour
    float toneHz = 440; // 0: no sound track
};

// Writes the clip to `path` (folders created). False with a reason on failure.
bool WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error);

// The pictures of the demo's tutorial movie: six seconds at 12 a second.
constexpr int kTutorialFrames = 72;

// Writes the demo movies below `root` under "bink_video/": every movie the game plays
// by number, the language-dependent ones with the letter 'E'. Each runs a second, except
// the tutorial (kTutorialFrames pictures).
bool WriteDemoMovies(const std::string& root, std::string* error);

}  // namespace kit
