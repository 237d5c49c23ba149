// The committed fuzz corpus replayed through the fuzz targets' own checks: what the
// plug-in writes, inputs that once broke it and the edge cases of its two readers.
// Each file runs on a small stack within a time limit, so unbounded recursion shows
// as a crash and a parser that never returns as a failure, not as a hung suite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzChecks.h"
#include "support/BoundedRun.h"

namespace
{
constexpr int timeLimitMs = 10000;

// The full paths of one target's corpus files, by name.
std::vector<std::string> corpusFiles (const char* target)
{
    std::vector<std::string> paths;

    for (const auto& file : juce::File (TORVA_FUZZ_CORPUS_DIR).getChildFile (target).findChildFiles (juce::File::findFiles, false))
        paths.push_back (file.getFullPathName().toStdString());

    std::sort (paths.begin(), paths.end());
    return paths;
}

std::string testName (const testing::TestParamInfo<std::string>& info)
{
    std::string name;

    for (const auto c : juce::File (info.param).getFileName().toStdString())
        name += std::isalnum ((unsigned char) c) ? c : '_';

    return name;
}

void replay (juce::StringArray (*check) (const void*, size_t), const std::string& path)
{
    const juce::File file (path);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();

    // Shared with the run, which may outlive this test if it never finishes.
    auto faults = std::make_shared<juce::StringArray>();
    // The checks make and destroy processors on the run's thread.
    const auto finished = BoundedRun::finishes ([bytes, faults, check] { *faults = check (bytes.getData(), bytes.getSize()); },
                                                timeLimitMs, BoundedRun::smallStackBytes, BoundedRun::Messages::hold);

    ASSERT_TRUE (finished) << "did not finish within " << timeLimitMs << " ms";
    EXPECT_TRUE (faults->isEmpty()) << faults->joinIntoString ("\n");
}

class StateCorpus : public testing::TestWithParam<std::string> {};
class SettingsCorpus : public testing::TestWithParam<std::string> {};
} // namespace

TEST_P (StateCorpus, RestoresPlaysAndRoundTrips)
{
    replay (fuzzchecks::checkStateBlock, GetParam());
}

TEST_P (SettingsCorpus, ReadsWithinLimitsAndRoundTrips)
{
    replay (fuzzchecks::checkSettingsFile, GetParam());
}

INSTANTIATE_TEST_SUITE_P (Fuzz, StateCorpus, testing::ValuesIn (corpusFiles ("state")), testName);
INSTANTIATE_TEST_SUITE_P (Fuzz, SettingsCorpus, testing::ValuesIn (corpusFiles ("settings")), testName);
