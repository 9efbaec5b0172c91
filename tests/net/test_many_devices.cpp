// Many devices updating the one registry at once through the networked
// store: conditional writes, a conflict read again and retried, no entry lost.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "online/UsersData.h"
#include "services/net/NetServices.h"
#include "tests/net/NetServers.h"

namespace {

// Polls until the task completes or the time is up. The state is read once more after the loop, so
// a task that ends during the last sleep still counts; false means it is still running.
template <class T>
bool WaitFor(const CloudTaskPtr<T>& task, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!task->IsCompleted() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return task->IsCompleted();
}

net::NetSettings Settings() {
    net::NetSettings s;
    s.issuer = nettest::Get().issuer;
    s.clientId = "tunnel-test";
    s.bucket = nettest::Get().store;
    s.caFile = nettest::Get().caFile;
    return s;
}

// One device's synchronisation, as the account controller makes it: read the
// registry, add its entry, write on the version read; on a conflict read
// again and redo its one change. (One process holds one controller, so the
// devices here are threads that each run this loop over their own service.)
struct Device {
    // Each Device is used by one thread and read by the test after the join, so its fields need no
    // lock.
    int conflicts = 0;
    bool done = false;
    // Set where the loop gives up early. Empty with `done` false means that all 60 attempts met a
    // conflict.
    std::string error;

    void AddEntry(CloudService& cloud, const StorageReference& registry, const std::string& name) {
        // Seeding from the name gives the devices different pauses, so that those that collided
        // once do not retry in step.
        std::mt19937 random(std::hash<std::string>()(name));
        // If a conflict arises only when another write got in between, 20 devices can cost one of
        // them at most 19 conflicts, so 60 attempts leave ample room.
        for (int attempt = 0; attempt < 60 && !done; ++attempt) {
            auto read = cloud.Storage().Download(registry, 1 << 20, {});
            if (!WaitFor(read) || !read->Succeeded()) {
                error = "download: " + read->Failure().message;
                return;
            }
            std::string parseError;
            // A registry that does not exist yet is parsed as empty text. One that cannot be
            // parsed ends the loop, because writing then would replace the others' entries.
            auto data = Tolvar::UsersData::FromJson(read->Result().found ? read->Result().content : "", parseError);
            if (!data) {
                error = "registry: " + parseError;
                return;
            }
            // The entry goes into the data just read, never into a copy from an earlier round,
            // which is what keeps the entries written meanwhile.
            data->users.push_back({name, name + "@example.org", 0});
            // Two devices may both find no registry. The first one creates it; the second one's
            // IfNoneMatch fails as a Conflict, so it reads again, finds one user and writes two
            // under IfMatch.
            UploadRequest write{.content = data->ToJson(), .contentType = "text/plain",
                                .condition = read->Result().found ? UploadRequest::Condition::IfMatch
                                                                  : UploadRequest::Condition::IfNoneMatch,
                                .version = read->Result().version};
            auto up = cloud.Storage().Upload(registry, write, {}, {});
            if (!WaitFor(up)) {
                error = "upload never ended";
                return;
            }
            if (up->Succeeded()) {
                done = true;
                return;
            }
            // Only a conflict is worth another round; any other failure is reported as it is.
            if (up->Failure().kind != CloudError::Conflict) {
                error = "upload: " + up->Failure().message;
                return;
            }
            ++conflicts;
            // Pauses 5 to 24 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 20));
        }
    }
};

TEST(NetManyDevices, TwentyDevicesAddingThemselvesAtOnceLoseNoEntry) {
    const std::string idToken = nettest::SignIn().idToken;
    const StorageReference registry{nettest::MakeBucketFolder("devices", idToken) + "/users.txt"};
    constexpr int kDevices = 20;
    std::vector<std::shared_ptr<CloudService>> clouds;
    // Every device is signed in before the first thread starts, so the threads begin with the
    // registry itself and overlap as much as possible. They share one account and differ in the
    // name they add.
    for (int i = 0; i < kDevices; ++i) {
        clouds.push_back(net::MakeNetCloudService(Settings()));
        auto signIn = clouds.back()->Auth().SignInWithIdToken(idToken);
        ASSERT_TRUE(WaitFor(signIn));
        ASSERT_TRUE(signIn->Succeeded()) << signIn->Failure().message;
    }
    // Sized before the threads start, since each thread keeps using its own element by reference.
    std::vector<Device> devices(kDevices);
    std::vector<std::thread> threads;
    for (int i = 0; i < kDevices; ++i)
        threads.emplace_back([&, i] { devices[i].AddEntry(*clouds[i], registry, "player" + std::to_string(i)); });
    for (auto& t : threads) t.join();

    int conflicts = 0;
    for (int i = 0; i < kDevices; ++i) {
        EXPECT_TRUE(devices[i].done) << "device " << i << ": " << devices[i].error;
        conflicts += devices[i].conflicts;
    }
    EXPECT_GT(conflicts, 0) << "the devices never overlapped, so nothing was tested";
    auto final = clouds[0]->Storage().Download(registry, 1 << 20, {});
    ASSERT_TRUE(WaitFor(final));
    ASSERT_TRUE(final->Succeeded());
    std::string parseError;
    const auto data = Tolvar::UsersData::FromJson(final->Result().content, parseError);
    ASSERT_TRUE(data) << parseError;
    // The names are counted as well as the entries: one entry lost and another written twice would
    // still make 20 entries, but 19 names.
    std::set<std::string> names;
    for (const auto& u : data->users) names.insert(u.name);
    EXPECT_EQ(data->users.size(), size_t(kDevices)) << final->Result().content;
    EXPECT_EQ(names.size(), size_t(kDevices));
}

}  // namespace
