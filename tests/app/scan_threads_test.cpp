// The scan worker and the key typist on real threads: the caller never waits, order is kept, errors are
// reported, the scanner lives on the worker thread.
#include "app/cycle/key_typist.h"
#include "app/cycle/scan_worker.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace pavonis {
namespace {

using namespace std::chrono_literals;

// Answers a frame of width w with "tag:w"; width 0 throws. Records the thread it was made and used on.
class TTaggedScanner : public IFrameScanner {
public:
    TTaggedScanner(std::u16string tag, std::thread::id& madeOn) : FTag(std::move(tag)) {
        madeOn = std::this_thread::get_id();
    }
    std::optional<std::u16string> Scan(const TCameraFrame& frame) override {
        if (frame.Width() == 7) {
            throw std::runtime_error("damaged");
        }
        return FTag + u":" + static_cast<char16_t>(u'0' + frame.Width());
    }

private:
    std::u16string FTag;
};

TEST(ScanWorker, AnswersOnItsThreadWithTheScannerItMade) {
    std::mutex lock;
    std::vector<TScanAnswer> answers;
    std::promise<void> third;
    std::thread::id madeOn;
    {
        TScanWorker worker([&] { return std::make_unique<TTaggedScanner>(u"a", madeOn); },
                           [&](TScanAnswer answer) {
                               std::lock_guard guard(lock);
                               answers.push_back(std::move(answer));
                               if (answers.size() == 3) {
                                   third.set_value();
                               }
                           });
        const auto waitFor = [&](size_t count) {
            for (int i = 0; i < 500; ++i) {
                {
                    std::lock_guard guard(lock);
                    if (answers.size() >= count) {
                        return;
                    }
                }
                std::this_thread::sleep_for(2ms);
            }
        };
        const auto submit = [&](int32_t width) {
            TCameraFrame frame(TBitmap(width, 1));
            worker.Submit(frame);
        };
        submit(1);
        waitFor(1);
        submit(7);
        waitFor(2);
        worker.Rebuild([&] { return std::make_unique<TTaggedScanner>(u"b", madeOn); });
        submit(2);
        ASSERT_EQ(third.get_future().wait_for(5s), std::future_status::ready);
    }
    EXPECT_NE(madeOn, std::this_thread::get_id());
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].text, u"a:1");
    EXPECT_EQ(answers[1].text, std::nullopt);
    EXPECT_EQ(answers[1].error, "damaged");
    EXPECT_EQ(answers[2].text, u"b:2"); // made again for the new symbologies
}

// Grey frames go round between the caller and the worker: each Submit hands back the frame scanned last
// (its buffer, emptied), so a steady camera reuses the same buffers and the worker never sees a frame the
// caller is still filling.
TEST(ScanWorker, HandsBackTheFrameScannedLast) {
    std::mutex lock;
    std::vector<std::u16string> seen;
    std::thread::id madeOn;
    TScanWorker worker([&] { return std::make_unique<TTaggedScanner>(u"g", madeOn); },
                       [&](TScanAnswer answer) {
                           std::lock_guard guard(lock);
                           seen.push_back(answer.text.value_or(u"?"));
                       });
    const auto waitFor = [&](size_t count) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard guard(lock);
                if (seen.size() >= count) {
                    return true;
                }
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    };
    TCameraFrame frame;
    std::vector<const uint8_t*> buffers;
    for (int32_t round = 0; round < 4; ++round) {
        uint8_t* rows = frame.ResetGrey(3, 2);
        ASSERT_NE(rows, nullptr);
        buffers.push_back(rows);
        worker.Submit(frame);
        EXPECT_TRUE(frame.Empty()); // never the frame just handed over
        ASSERT_TRUE(waitFor(static_cast<size_t>(round) + 1));
    }
    EXPECT_EQ(seen, (std::vector<std::u16string>(4, u"g:3")));
    // Round 0 gets back an empty frame, round 1 the frame of round 0, and from then on two buffers alternate.
    EXPECT_NE(buffers[1], buffers[0]);
    EXPECT_EQ(buffers[2], buffers[0]);
    EXPECT_EQ(buffers[3], buffers[1]);
}

// Blocks in SendKeys until released, then records the plan.
class TGatedInjector : public IKeyInjector {
public:
    void SendKeys(const std::vector<TKeyStep>& plan) override {
        gate.wait();
        if (plan.empty()) {
            throw std::runtime_error("no keys");
        }
        std::lock_guard guard(lock);
        typed.push_back(plan.front().character);
    }
    std::shared_future<void> gate;
    std::mutex lock;
    std::u32string typed;
};

TEST(KeyTypist, QueuesWithoutWaitingAndTypesInOrder) {
    TGatedInjector injector;
    std::promise<void> open;
    injector.gate = open.get_future().share();
    std::vector<std::string> errors;
    std::mutex errorLock;
    TKeyTypist typist(injector, [&](const std::string& message) {
        std::lock_guard guard(errorLock);
        errors.push_back(message);
    });
    // The injector is blocked: SendKeys still returns at once.
    typist.SendKeys({{TKeyStepKind::CharacterDown, U'1', 0}});
    typist.SendKeys({});
    typist.SendKeys({{TKeyStepKind::CharacterDown, U'2', 0}});
    EXPECT_FALSE(typist.Idle());
    open.set_value();
    for (int i = 0; i < 500 && !typist.Idle(); ++i) {
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(typist.Idle());
    EXPECT_EQ(injector.typed, U"12");
    EXPECT_EQ(errors, std::vector<std::string>{"no keys"});
}

} // namespace
} // namespace pavonis
