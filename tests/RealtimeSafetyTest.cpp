// The audio thread never allocates, frees or locks, from the first block on, while
// the host automates every parameter from another thread.

#include <gtest/gtest.h>

#include <thread>

#include "processor/VerbProcessor.h"
#include "support/ProcessorFixtures.h"
#include "support/RealtimeGuard.h"

TEST (RealtimeSafety, ProcessBlockNeverAllocatesOrLocks)
{
    for (int blockSize : { 1, 64, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        VerbProcessor processor;
        processor.prepareToPlay (48000.0, blockSize);

        // Buffers are made before the audio thread starts, as a host does.
        const int blocks = std::max (8, 48000 / blockSize);
        std::vector<juce::AudioBuffer<float>> input;
        for (int b = 0; b < 8; ++b)
            input.push_back (fixtures::makeNoise (2, blockSize, b));
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        std::atomic<bool> running { true };
        std::int64_t allocations = -1, frees = -1, locks = -1;

        std::thread audio ([&]
        {
            RealtimeGuard guard;
            for (int b = 0; b < blocks; ++b)
            {
                buffer.makeCopyOf (input[(size_t) b % input.size()], true);
                processor.processBlock (buffer, midi);
            }
            allocations = guard.allocations();
            frees = guard.frees();
            locks = guard.locks();
            running = false;
        });

        // Automation: every parameter, the cut-offs included, moves while audio runs.
        juce::Random random (42);
        auto& parameters = processor.getParameters();
        while (running)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->setValueNotifyingHost (random.nextFloat());
            std::this_thread::yield();
        }
        audio.join();

        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (frees, 0);
        EXPECT_EQ (locks, 0);
    }
}

TEST (RealtimeSafety, TheGuardSeesAllocationsAndLocks)
{
    RealtimeGuard guard;
    int* volatile p = new int (3);
    delete p;
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    juce::CriticalSection section;
    section.enter();
    section.exit();
    EXPECT_GE (guard.allocations(), 1);
    EXPECT_GE (guard.frees(), 1);
    EXPECT_GE (guard.locks(), 2);
}
