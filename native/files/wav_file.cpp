// A WAV file of the rendered audio, written as the audio comes.
#include "native/files/wav_file.h"
#include <errno.h>
#include <stdio.h>
#include "native/files/file_problem.h"
#include "machine/vpc/opl2.h"

static FILE* File;
static std::string Path;
static uint32_t Frames;
static int WriteError; // errno of the first write that failed; 0 if none

static void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

static void WriteHeader()
{
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                          1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    Put32(header + 4, 36 + Frames * 4);
    Put32(header + 24, OplSampleRate);
    Put32(header + 28, OplSampleRate * 4);
    Put32(header + 40, Frames * 4);
    if ((fseek(File, 0, SEEK_SET) != 0 || fwrite(header, sizeof header, 1, File) != 1) && !WriteError)
        WriteError = errno;
}

bool WavOpen(const std::string& path)
{
    File = fopen(path.c_str(), "wb");
    Path = path;
    Frames = 0;
    WriteError = 0;
    if (!File)
        return false;
    WriteHeader();
    return true;
}

void WavWrite(const int16_t* frames, int count)
{
    if (!File || count <= 0)
        return;
    uint8_t bytes[4096];
    for (int done = 0; done < count;) {
        int chunk = count - done < 1024 ? count - done : 1024;
        for (int i = 0; i < chunk * 2; i++) {
            uint16_t sample = static_cast<uint16_t>(frames[done * 2 + i]);
            bytes[i * 2] = sample & 0xFF;
            bytes[i * 2 + 1] = sample >> 8;
        }
        if (fwrite(bytes, 4, chunk, File) != static_cast<size_t>(chunk) && !WriteError)
            WriteError = errno;
        done += chunk;
    }
    Frames += count;
}

bool WavClose(std::string& problem)
{
    if (!File)
        return true;
    WriteHeader();
    FILE* file = File;
    File = nullptr;
    return CloseWrittenFile(file, Path, WriteError, problem);
}
