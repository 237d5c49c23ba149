// The per-user preferences file and the data folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "processor/DataFolder.h"
#include "processor/VerbProcessor.h"
#include "support/BoundedRun.h"
#include "support/ScopedDataFolder.h"

namespace
{
juce::String settingsDocument (const juce::String& element)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + element;
}

void writeSettings (const ScopedDataFolder& folder, const juce::String& element)
{
    folder.settingsFile().replaceWithText (settingsDocument (element));
}
} // namespace

TEST (SettingsFile, DefaultsWithoutAFile)
{
    ScopedDataFolder folder;
    VerbProcessor processor;
    EXPECT_EQ (processor.uiScale, 1.0f);
    EXPECT_TRUE (processor.showTooltips);
    EXPECT_TRUE (folder.root().isDirectory());
    EXPECT_FALSE (folder.settingsFile().exists());
}

TEST (SettingsFile, WritesTheExactBytes)
{
    ScopedDataFolder folder;
    VerbProcessor processor;
    processor.uiScale = 1.0f;
    processor.showTooltips = false;
    processor.saveSettings();

    EXPECT_EQ (folder.settingsFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TORVASETTINGS uiScale=\"1.0\" showTooltips=\"0\"/>\r\n");
}

TEST (SettingsFile, ScaleTextsAndRoundTrip)
{
    struct Case
    {
        float scale;
        const char* text;
    };
    const Case cases[] = { { 1.5f, "1.5" }, { 0.9f, "0.8999999761581421" }, { 2.0f, "2.0" }, { 0.75f, "0.75" } };

    for (const auto& c : cases)
    {
        ScopedDataFolder folder;
        VerbProcessor writer;
        writer.uiScale = c.scale;
        writer.saveSettings();
        EXPECT_TRUE (folder.settingsFile().loadFileAsString().contains (juce::String ("uiScale=\"") + c.text + "\"")) << c.text;

        VerbProcessor reader;
        EXPECT_EQ (reader.uiScale, c.scale) << c.text;
        EXPECT_TRUE (reader.showTooltips);
    }
}

TEST (SettingsFile, ReadRules)
{
    struct Case
    {
        const char* element;
        float scale;
        bool tooltips;
    };
    const Case cases[] = {
        { "<OTHER uiScale=\"1.3\" showTooltips=\"0\"/>", 1.3f, false }, // any root is accepted
        { "<TORVASETTINGS uiScale=\"3\"/>", 2.0f, true },
        { "<TORVASETTINGS uiScale=\"0.1\"/>", 0.5f, true },
        { "<TORVASETTINGS uiScale=\"big\"/>", 1.0f, true }, // not a number: the default
        { "<TORVASETTINGS uiScale=\"inf\"/>", 2.0f, true },
        { "<TORVASETTINGS uiScale=\"nan\"/>", 1.0f, true },
        { "<TORVASETTINGS showTooltips=\"0\"/>", 1.0f, false },
        { "<TORVASETTINGS UISCALE=\"1.5\" showtooltips=\"0\"/>", 1.0f, true }, // names match with case
        { "<TORVASETTINGS showTooltips=\"true\"/>", 1.0f, true },
        { "<TORVASETTINGS showTooltips=\"Yes\"/>", 1.0f, true },
        { "<TORVASETTINGS showTooltips=\"1\"/>", 1.0f, true },
        { "<TORVASETTINGS showTooltips=\" y\"/>", 1.0f, true },
        { "<TORVASETTINGS showTooltips=\"false\"/>", 1.0f, false },
        { "<TORVASETTINGS showTooltips=\"no\"/>", 1.0f, false },
        { "<TORVASETTINGS showTooltips=\"\"/>", 1.0f, false },
        { "<TORVASETTINGS uiScale=\"1.2\"><child/>text</TORVASETTINGS>", 1.2f, true },
        { "uiScale=1.5 is not XML", 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        ScopedDataFolder folder;
        writeSettings (folder, c.element);
        VerbProcessor processor;
        EXPECT_EQ (processor.uiScale, c.scale);
        EXPECT_EQ (processor.showTooltips, c.tooltips);
    }
}

TEST (SettingsFile, SaveKeepsOnlyTheTwoAttributes)
{
    ScopedDataFolder folder;
    writeSettings (folder, "<OTHER extra=\"x\" uiScale=\"1.25\"><child/></OTHER>");
    VerbProcessor processor;
    processor.saveSettings();
    EXPECT_EQ (folder.settingsFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TORVASETTINGS uiScale=\"1.25\" showTooltips=\"1\"/>\r\n");
}

TEST (SettingsFile, DataFolderLocations)
{
    // Two missing levels below an existing folder are created.
    {
        ScopedDataFolder base;
        const auto nested = base.root().getChildFile ("a").getChildFile ("b");
        setenv ("TORVA_DATA_DIR", nested.getFullPathName().toRawUTF8(), 1);
        VerbProcessor processor;
        EXPECT_TRUE (nested.isDirectory());
        processor.saveSettings();
        EXPECT_TRUE (nested.getChildFile ("settings.xml").existsAsFile());
    }
    // Empty means unset: the folder goes under the user's application-data folder.
    {
        ScopedDataFolder empty (juce::String {});
        const juce::String oldHome = std::getenv ("HOME");
        const auto home = empty.root().getChildFile ("home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        const auto folder = getDataFolder();
        setenv ("HOME", oldHome.toRawUTF8(), 1);

        EXPECT_EQ (folder.getFileName(), "T-Orva");
        EXPECT_EQ (folder.getParentDirectory().getFileName(), "Quib");
        EXPECT_TRUE (folder.isAChildOf (home));
        EXPECT_TRUE (folder.isDirectory());
    }
}

TEST (SettingsFile, PlainFileWhereTheFolderShouldBe)
{
    ScopedDataFolder base;
    const auto blocker = base.root().getChildFile ("blocker");
    blocker.replaceWithText ("not a folder");
    setenv ("TORVA_DATA_DIR", blocker.getFullPathName().toRawUTF8(), 1);

    VerbProcessor processor;
    EXPECT_EQ (processor.uiScale, 1.0f);
    EXPECT_TRUE (processor.showTooltips);

    processor.uiScale = 1.5f;
    processor.saveSettings(); // fails silently
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_EQ (processor.uiScale, 1.5f);
}

// Only a regular file is read, also through a link: whatever else stands at the
// settings file's path gives the defaults at once. A named pipe with no writer would
// block an ordinary open forever, and with it the host that creates the processor; one
// that holds a settings document is not read either.
// Saving replaces whatever stands there through a temporary file, so it never opens
// the pipe either.
TEST (SettingsFile, OnlyARegularFileIsRead)
{
    const juce::String element = "<TORVASETTINGS uiScale=\"1.5\" showTooltips=\"0\"/>";
    const auto makePipe = [] (const juce::File& at) { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0600) == 0; };
    const auto linkTo = [] (const juce::File& at, const juce::File& target) { return target.createSymbolicLink (at, true); };

    // A pipe holding a whole settings document with no writer left, which a reader
    // would take in at once, up to end of file. The case holds a read end open until
    // it ends, or the pipe would drop the document when its writer closes.
    int heldReadEnd = -1;
    const auto makeFilledPipe = [&] (const juce::File& at)
    {
        const auto path = at.getFullPathName();
        if (! makePipe (at) || (heldReadEnd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            return false;
        const int writeEnd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const auto document = settingsDocument (element).toStdString();
        const bool written = writeEnd >= 0 && ::write (writeEnd, document.data(), document.size()) == (ssize_t) document.size();
        return ::close (writeEnd) == 0 && written;
    };

    struct Case
    {
        const char* what;
        std::function<bool (const juce::File& settings, const juce::File& aside)> make;
        bool read;
    };
    const Case cases[] = {
        { "a regular file", [&] (const juce::File& settings, const juce::File&)
          { return settings.replaceWithText (element); }, true },
        { "a link to a regular file", [&] (const juce::File& settings, const juce::File& aside)
          { return aside.replaceWithText (element) && linkTo (settings, aside); }, true },
        { "a named pipe", [&] (const juce::File& settings, const juce::File&) { return makePipe (settings); }, false },
        { "a link to a named pipe", [&] (const juce::File& settings, const juce::File& aside)
          { return makePipe (aside) && linkTo (settings, aside); }, false },
        { "a named pipe holding a settings document", [&] (const juce::File& settings, const juce::File&)
          { return makeFilledPipe (settings); }, false },
        { "a link to a named pipe holding a settings document", [&] (const juce::File& settings, const juce::File& aside)
          { return makeFilledPipe (aside) && linkTo (settings, aside); }, false },
        { "a directory", [&] (const juce::File& settings, const juce::File&)
          { return settings.createDirectory().wasOk(); }, false },
        { "a link to a directory", [&] (const juce::File& settings, const juce::File& aside)
          { return aside.createDirectory().wasOk() && linkTo (settings, aside); }, false },
        { "a link to a device", [&] (const juce::File& settings, const juce::File&)
          { return linkTo (settings, juce::File ("/dev/zero")); }, false },
        { "a dangling link", [&] (const juce::File& settings, const juce::File& aside)
          { return linkTo (settings, aside); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::ScopeGuard closeHeldReadEnd { [&] { if (heldReadEnd >= 0) ::close (std::exchange (heldReadEnd, -1)); } };
        ScopedDataFolder folder;
        const auto aside = folder.root().getChildFile ("aside");
        ASSERT_TRUE (c.make (folder.settingsFile(), aside));

        // Shared with the run, which may outlive this case if it blocks.
        auto made = std::make_shared<std::unique_ptr<VerbProcessor>>();
        const bool created = BoundedRun::finishes ([made] { *made = std::make_unique<VerbProcessor>(); });
        EXPECT_TRUE (created) << "creating the processor blocked";
        if (! created)
        {
            // Give a blocked open its writer and end of file, so the thread can end.
            for (const auto& end : { folder.settingsFile(), aside })
                if (const int fd = ::open (end.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close (fd);
            continue;
        }
        auto& processor = *made;
        EXPECT_EQ (processor->uiScale, c.read ? 1.5f : 1.0f);
        EXPECT_EQ (processor->showTooltips, ! c.read);

        // What saving leaves is a regular file holding the new values.
        processor->uiScale = 1.25f;
        EXPECT_TRUE (BoundedRun::finishes ([&] { processor->saveSettings(); })) << "saving blocked";
        if (! folder.settingsFile().isDirectory())
        {
            struct stat status {};
            ASSERT_EQ (::lstat (folder.settingsFile().getFullPathName().toRawUTF8(), &status), 0);
            EXPECT_TRUE (S_ISREG (status.st_mode));
            EXPECT_EQ (VerbProcessor().uiScale, 1.25f);
        }
    }
}
