// A generation that cannot write (a full disk, a file-size limit) says which file and why, leaves
// no save marker behind, and keeps what it saved before so that --resume finishes the table an
// unbroken run gives. The failure is a file-size limit on this process (RLIMIT_FSIZE, with
// SIGXFSZ ignored): a write past it fails with EFBIG, for root as for anyone else.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <map>

#include "tables/generator.h"
#include "tables/table_copies.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

// Lowers the process's file-size limit until destroyed (or Lift()).
class TFileSizeLimit {
public:
    TFileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_pfnOld = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~TFileSizeLimit() {
        Lift();
        ::signal(SIGXFSZ, m_pfnOld);
    }
    void Set(rlim_t nBytes) {
        rlimit limit = m_old;
        limit.rlim_cur = nBytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void Lift() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
    sighandler_t m_pfnOld = SIG_DFL;
};

std::map<std::string, std::string> FilesOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "Precalc")) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

TGeneratorResult RunQ(const std::filesystem::path& dir, const TGeneratorRunControl& control,
                     std::function<void(const TGeneratorProgress&)> fnProgress = {}) {
    TGlobalRegisterMap map({dir, {}});
    TGeneratorOptions options;
    options.m_nThreads = 2;
    options.m_fnProgress = std::move(fnProgress);
    return GeneratePrecalculatedData(map, "Q", options, control);
}

// The failure names a file of the run and the system's reason, and is no stop.
void ExpectWriteFailure(const TGeneratorResult& result, const std::filesystem::path& dir) {
    EXPECT_FALSE(result.m_bOk);
    EXPECT_FALSE(result.m_bStopped);
    EXPECT_NE(result.m_sError.find((dir / "Precalc").string()), std::string::npos) << result.m_sError;
    EXPECT_NE(result.m_sError.find(std::strerror(EFBIG)), std::string::npos) << result.m_sError;
    const TRunFiles files = RunFilesOf({dir, {}}, "Q");
    EXPECT_FALSE(std::filesystem::exists(files.m_marker));
    EXPECT_FALSE(std::filesystem::exists(ManifestPathOf(files.m_dataFile)));
    for (const auto& [sName, sBytes] : FilesOf(dir)) EXPECT_EQ(sName.find(".tmp"), std::string::npos) << sName;
}

// Where the write fails: the first level's save, the values file of a state-map run, a later
// level's save, the finished table. Each run afterwards, with room again, gives the unbroken
// run's files (continued from the levels saved, or made anew when none was).
TEST(GeneratorWriteFailure, SaysWhyAndLeavesNoMarker) {
    TTempDir fresh;
    ASSERT_TRUE(RunQ(fresh.Path(), {}).m_bOk);
    const auto freshFiles = FilesOf(fresh.Path());

    enum class TWhere { Start, LevelSave, FinalWrite };
    struct TCase {
        const char* m_pName;
        TWhere m_eWhere;
        bool m_bStateMap;
        int m_nFirstLevelAfter;  // of the run that follows with room again
    };
    for (const TCase& c : {TCase{"first level", TWhere::Start, false, 1}, TCase{"values file", TWhere::Start, true, 1},
                           TCase{"third level", TWhere::LevelSave, false, 3},
                           TCase{"third level, state map", TWhere::LevelSave, true, 3},
                           TCase{"finished table", TWhere::FinalWrite, false, 0}}) {
        SCOPED_TRACE(c.m_pName);
        TTempDir dir;
        TGeneratorResult result;
        {
            TFileSizeLimit limit;
            TGeneratorRunControl control;
            control.m_bForceStateMap = c.m_bStateMap;
            if (c.m_eWhere == TWhere::Start) limit.Set(1024);
            if (c.m_eWhere == TWhere::LevelSave) {
                control.m_fnSaveStep = [&](int nLevel, TSaveStep eStep) {
                    if (nLevel == 3 && eStep == TSaveStep::MarkerMade) limit.Set(1024);
                    return true;
                };
            }
            result = RunQ(dir.Path(), control, [&](const TGeneratorProgress& p) {
                if (c.m_eWhere == TWhere::FinalWrite && p.m_ePhase == TGeneratorPhase::Writing) limit.Set(1024);
            });
        }
        ExpectWriteFailure(result, dir.Path());
        // Before any level was saved nothing of the run stays in the folder.
        if (c.m_eWhere == TWhere::Start) {
            EXPECT_TRUE(FilesOf(dir.Path()).empty());
        }

        TGeneratorRunControl resume;
        resume.m_eContinuation = TContinuation::Resume;
        const auto again = RunQ(dir.Path(), resume);
        ASSERT_TRUE(again.m_bOk) << again.m_sError;
        if (c.m_nFirstLevelAfter != 0) {
            EXPECT_EQ(again.m_nFirstLevel, c.m_nFirstLevelAfter);
        }
        EXPECT_EQ(FilesOf(dir.Path()), freshFiles);
    }
}

// A table folder that cannot be made (a file of that name stands there) is said before the run
// works on any level.
TEST(GeneratorWriteFailure, AFolderThatCannotBeMadeIsSaidFirst) {
    TTempDir dir;
    std::ofstream(dir.Path() / "Precalc") << "not a folder";
    bool bLevelStarted = false;
    const auto result = RunQ(dir.Path(), {}, [&](const TGeneratorProgress& p) {
        if (p.m_ePhase == TGeneratorPhase::Level) bLevelStarted = true;
    });
    EXPECT_FALSE(result.m_bOk);
    EXPECT_FALSE(bLevelStarted);
    EXPECT_NE(result.m_sError.find("cannot make the folder \"" + (dir.Path() / "Precalc").string() + "\""),
              std::string::npos)
        << result.m_sError;
}

// The random-access copies written beside a finished table: a copy that cannot be written is
// named with the reason, and neither it nor its temporary stays.
TEST(GeneratorWriteFailure, CopiesSayWhy) {
    // Values that pack to far more than the limit: a simple generator's bytes of 0 to 30.
    std::vector<std::uint8_t> aValues(1 << 16);
    std::uint32_t n = 12345;
    for (auto& v : aValues) v = std::uint8_t((n = n * 1103515245u + 12345u) >> 16) % 31;
    for (const TTableCopies eCopies : {TTableCopies::Lz4, TTableCopies::Lz4AndPackedLzw}) {
        SCOPED_TRACE(int(eCopies));
        TTempDir dir;
        const auto dataFile = dir.Path() / "Q.precalc";
        std::string sError;
        ASSERT_TRUE(WriteFileAtomically(dataFile, aValues.data(), aValues.size(), sError)) << sError;
        if (eCopies == TTableCopies::Lz4AndPackedLzw) {
            // The LZ4 copy made first, so that the packed LZW copy is the one that fails.
            ASSERT_TRUE(WriteRandomAccessCopies(dataFile, "Q", aValues, 1, kFlagPawn48, false, TTableCopies::Lz4, sError))
                << sError;
        }
        bool bOk = true;
        {
            TFileSizeLimit limit;
            limit.Set(4096);
            bOk = eCopies == TTableCopies::Lz4
                      ? WriteRandomAccessCopies(dataFile, "Q", aValues, 1, kFlagPawn48, false, eCopies, sError)
                      : WritePackedLzwCopy(dataFile, "Q", aValues, 1, kFlagPawn48, false, sError);
        }
        EXPECT_FALSE(bOk);
        const auto copy = eCopies == TTableCopies::Lz4 ? Lz4CopyOf(dataFile) : PackedLzwCopyOf(dataFile);
        EXPECT_NE(sError.find(copy.filename().string()), std::string::npos) << sError;
        EXPECT_NE(sError.find(std::strerror(EFBIG)), std::string::npos) << sError;
        EXPECT_FALSE(std::filesystem::exists(copy));
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace tarnwick::tables
