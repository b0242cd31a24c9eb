// A WAV file of the rendered audio, written as the audio comes.
#include "native/files/wav_file.h"
#include <stdio.h>
#include "machine/vpc/opl2.h"

static FILE* File;
static uint32_t Frames;
static bool Failed;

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
    fseek(File, 0, SEEK_SET);
    if (fwrite(header, sizeof header, 1, File) != 1)
        Failed = true;
}

bool WavOpen(const std::string& path)
{
    File = fopen(path.c_str(), "wb");
    Frames = 0;
    Failed = false;
    if (!File)
        return false;
    WriteHeader();
    return !Failed;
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
        if (fwrite(bytes, 4, chunk, File) != static_cast<size_t>(chunk))
            Failed = true;
        done += chunk;
    }
    Frames += count;
}

bool WavClose()
{
    if (!File)
        return true;
    WriteHeader();
    bool ok = fclose(File) == 0 && !Failed;
    File = nullptr;
    return ok;
}
