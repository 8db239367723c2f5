#pragma once
// libasound prints its own diagnostics on standard error, a line for each step of a failed search:
// on a machine without a sound card, eight lines of "ALSA lib ..." while SDL looks for a device,
// before the game's own line that says sound is silent and why. While this object lives they are
// dropped; SDL's error message still tells what failed.

namespace rt {

class AlsaDiagnosticsMuted {
  public:
    AlsaDiagnosticsMuted();
    ~AlsaDiagnosticsMuted();
    AlsaDiagnosticsMuted(const AlsaDiagnosticsMuted&) = delete;
    AlsaDiagnosticsMuted& operator=(const AlsaDiagnosticsMuted&) = delete;

  private:
    // libasound, opened at run time as SDL itself opens it, so that the game needs no sound
    // library to start; null where there is none (and so nothing to mute).
    void* library_ = nullptr;
};

}  // namespace rt
