#include "runtime/alsa_diagnostics.h"

#include <dlfcn.h>

namespace rt {

namespace {

// libasound's snd_lib_error_handler_t and snd_lib_error_set_handler, declared here so that
// building the game needs no ALSA headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void dropDiagnostic(const char*, int, const char*, int, const char*, ...) {}

SetAlsaErrorHandler handlerSetter(void* library) {
    return library
               ? reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))
               : nullptr;
}

}  // namespace

AlsaDiagnosticsMuted::AlsaDiagnosticsMuted() : library_(dlopen("libasound.so.2", RTLD_NOW)) {
    if (auto set = handlerSetter(library_)) set(dropDiagnostic);
}

AlsaDiagnosticsMuted::~AlsaDiagnosticsMuted() {
    if (!library_) return;
    // A null handler is libasound's own default: printing on standard error again.
    if (auto set = handlerSetter(library_)) set(nullptr);
    dlclose(library_);
}

}  // namespace rt
