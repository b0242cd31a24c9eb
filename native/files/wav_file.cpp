// A WAV file of the rendered audio, written as the audio comes.
#include "native/files/wav_file.h"
#include <errno.h>
#include <stdio.h>
#include "machine/vpc/opl2.h"
#include "native/files/output_file.h"
#include "session/session.h"

static OutputFile Wav;
static uint32_t Frames;

static void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The first failed write stops the run; the rest of the file is not worth making.
static void WriteFailed()
{
    if (!Wav.writeError) {
        NoteWriteError(Wav);
        SessionStopForOutput(FileProblem(Wav.path, Wav.writeError));
    }
}

// At the start the file is empty; at the end the header is written again over the
// first, with the sizes (which a pipe cannot take back: that fails then).
static void WriteHeader(bool again)
{
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                          1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    Put32(header + 4, 36 + Frames * 4);
    Put32(header + 24, OplSampleRate);
    Put32(header + 28, OplSampleRate * 4);
    Put32(header + 40, Frames * 4);
    if ((again && fseek(Wav.file, 0, SEEK_SET) != 0) || fwrite(header, sizeof header, 1, Wav.file) != 1)
        WriteFailed();
}

bool WavOpen(const std::string& path)
{
    Frames = 0;
    int error = 0;
    if (!OpenOutputFile(Wav, path, error)) {
        errno = error;
        return false;
    }
    WriteHeader(false);
    return true;
}

void WavWrite(const int16_t* frames, int count)
{
    if (!Wav.file || Wav.writeError || count <= 0)
        return;
    uint8_t bytes[4096];
    for (int done = 0; done < count;) {
        int chunk = count - done < 1024 ? count - done : 1024;
        for (int i = 0; i < chunk * 2; i++) {
            uint16_t sample = static_cast<uint16_t>(frames[done * 2 + i]);
            bytes[i * 2] = sample & 0xFF;
            bytes[i * 2 + 1] = sample >> 8;
        }
        if (fwrite(bytes, 4, chunk, Wav.file) != static_cast<size_t>(chunk)) {
            WriteFailed();
            return;
        }
        done += chunk;
    }
    Frames += count;
}

bool WavClose(std::string& problem)
{
    if (!Wav.file)
        return true;
    if (!Wav.writeError)
        WriteHeader(true);
    return CompleteOutputFile(Wav, problem);
}
