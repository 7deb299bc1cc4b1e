#pragma once
// Streamed music and written sound files: the one place that knows how SFML 2.5, 2.6 and 3.x spell
// looping, playing and channel layouts. Inline so that the asset tools can use it without linking
// the program. Music calls belong to the main thread, like the stream they act on.
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Config.hpp>

#include <string>
#include <vector>

#if SFML_VERSION_MAJOR >= 3
#include <SFML/Audio/SoundChannel.hpp>
#endif

namespace sfmladapter {

// Starts or resumes the stream. A stream that never opened a file stays stopped: SFML 2 refuses to
// play it (with a message on standard error), while SFML 3 would fail an assertion.
inline void play(sf::Music& music) {
    if (music.getChannelCount() == 0) return;
    music.play();
}

inline void setLooping(sf::Music& music, bool looping) {
#if SFML_VERSION_MAJOR >= 3
    music.setLooping(looping);
#else
    music.setLoop(looping);
#endif
}

inline bool isLooping(const sf::Music& music) {
#if SFML_VERSION_MAJOR >= 3
    return music.isLooping();
#else
    return music.getLoop();
#endif
}

// Opens a sound file for writing 16-bit samples, channels interleaved; one channel is mono, two
// are front left and front right. The format follows the file name's extension.
inline bool openForWriting(sf::OutputSoundFile& file, const std::string& path, unsigned sampleRate,
                           unsigned channelCount) {
#if SFML_VERSION_MAJOR >= 3
    std::vector<sf::SoundChannel> channels;
    if (channelCount == 1) {
        channels = {sf::SoundChannel::Mono};
    } else if (channelCount == 2) {
        channels = {sf::SoundChannel::FrontLeft, sf::SoundChannel::FrontRight};
    } else {
        channels.assign(channelCount, sf::SoundChannel::Unspecified);
    }
    return file.openFromFile(path, sampleRate, channelCount, channels);
#else
    return file.openFromFile(path, sampleRate, channelCount);
#endif
}

}  // namespace sfmladapter
