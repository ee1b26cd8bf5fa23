#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "crates/Crates.h"
#include "support/TestHttpServer.h"

namespace resident::crates::test {

// Steps frames until the package operation ends (10 s of frames at most) and asserts it succeeded.
template <class Op>
void AwaitOperation(const std::function<void()>& step, const std::shared_ptr<Op>& op) {
    ASSERT_TRUE(host::test::RunFramesUntil(
        step, [&] { return op->isDone(); }, 10));
    ASSERT_TRUE(op->succeeded()) << op->error;
}

// What a first start does with content the package's settings point at: initialise, check for the
// update, fetch the manifests and download every bundle of "main" except those named in `deferred`
// (left on the server until something loads from them). A failed step is a fatal test failure.
inline void DownloadMainContent(const std::function<void()>& step, const std::set<std::string>& deferred = {}) {
    AwaitOperation(step, Crates::InitializeAsync());
    if (::testing::Test::HasFatalFailure()) return;
    auto check = Crates::CheckUpdateAsync();
    AwaitOperation(step, check);
    if (::testing::Test::HasFatalFailure()) return;
    AwaitOperation(step, check->Download());
    if (::testing::Test::HasFatalFailure()) return;
    auto size = Crates::GetDownloadSizeAsync({"main"});
    AwaitOperation(step, size);
    if (::testing::Test::HasFatalFailure()) return;
    std::erase_if(size->changes, [&](const ManifestBundle& b) { return deferred.count(b.name) > 0; });
    AwaitOperation(step, size->DownloadAsync());
}

}  // namespace resident::crates::test
