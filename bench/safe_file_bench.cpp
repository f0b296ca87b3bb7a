// What a whole file costs through the safe file (open the temporary, write, sync, put in
// place): with a temporary without a name (O_TMPFILE, then linkat and, over an earlier file,
// a rename) and with a named one, for a new name and over an earlier file, at the size of a
// PNG of the screen and of a short GIF. The sync is most of it, and differs with the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "export/safe_file.h"

namespace {

void BM_SafeFileWholeFile(benchmark::State& state, bool unnamed, bool replacing) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("cs_safe_file_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "out.bin").string();
    const std::string data(static_cast<std::size_t>(state.range(0)), 'd');
    cs::safe_file::AllowUnnamedTemporaries(unnamed);
    for (auto _ : state) {
        if (!replacing) {
            state.PauseTiming();
            std::filesystem::remove(path);
            state.ResumeTiming();
        }
        cs::SafeFile file;
        if (!file.Open(path) || !file.Write(data) || !file.Commit()) {
            state.SkipWithError(file.Error().c_str());
            break;
        }
    }
    cs::safe_file::AllowUnnamedTemporaries(true);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(BM_SafeFileWholeFile, unnamed_new, true, false)->Arg(20 << 10)->Arg(4 << 20);
BENCHMARK_CAPTURE(BM_SafeFileWholeFile, unnamed_replacing, true, true)->Arg(20 << 10)->Arg(4 << 20);
BENCHMARK_CAPTURE(BM_SafeFileWholeFile, named_new, false, false)->Arg(20 << 10)->Arg(4 << 20);
BENCHMARK_CAPTURE(BM_SafeFileWholeFile, named_replacing, false, true)->Arg(20 << 10)->Arg(4 << 20);

}  // namespace
