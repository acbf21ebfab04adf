// Download throughput of FtpSession (8,192-byte chunks, the file renamed into place once whole)
// against the curl command line fetching the same 64 MiB file from the same loopback FTP server.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/net/ftp_session.h"
#include "tests/client/net/ftp_server.h"

namespace {

constexpr size_t kFileBytes = size_t{64} << 20;

struct Fixture {
    std::string dir;
    testsupport::FtpServer server;
    bool ok = false;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ftpbench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        std::filesystem::create_directories(dir + "/root");
        std::vector<char> bytes(kFileBytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 2654435761u >> 13);
        std::ofstream(dir + "/root/big.umv", std::ios::binary).write(bytes.data(), bytes.size());
        ok = server.Start(dir + "/root", "admin", "4321");
    }
    ~Fixture() {
        server.Stop();
        std::filesystem::remove_all(dir);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_FtpSessionDownload(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no FTP server");
    client::FtpSession session;
    if (!session.Connect({"127.0.0.1", f.server.port(), "admin", "4321"}).ok())
        return state.SkipWithError("no login");
    for (auto _ : state) {
        const auto r =
            session.Download("/big.umv", f.dir + "/out.umv", kFileBytes, nullptr, nullptr);
        if (!r.ok()) return state.SkipWithError(r.Describe().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_FtpSessionDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlCommandDownload(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no FTP server");
    const std::string command = "curl -s -o " + f.dir + "/curl.umv ftp://admin:4321@127.0.0.1:" +
                                std::to_string(f.server.port()) + "/big.umv";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) return state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_CurlCommandDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
