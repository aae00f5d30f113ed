#include "app/providers.h"
#include "app/app_providers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

struct Counted {
  int serial;
};

TEST(ProviderContainer, CreatesLazilyOnceAndKeepsTheObject) {
  int created = 0;
  const Provider<Counted> counted{"counted",
                                  [&](ProviderContainer&) { return std::make_shared<Counted>(Counted{++created}); }};
  ProviderContainer container;
  EXPECT_FALSE(container.has(counted));
  EXPECT_EQ(created, 0);
  Counted& first = container.read(counted);
  Counted& second = container.read(counted);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(created, 1);

  ProviderContainer other;  // each container has its own objects
  EXPECT_EQ(other.read(counted).serial, 2);
}

TEST(ProviderContainer, OverridesApplyInOrderAndNeverCreate) {
  int created = 0;
  const Provider<int> number{"number", [&](ProviderContainer&) {
                               ++created;
                               return std::make_shared<int>(-1);
                             }};
  ProviderContainer container({number.overrideWithValue(1), number.overrideWithValue(2)});
  EXPECT_EQ(container.read(number), 2);
  EXPECT_EQ(created, 0);
}

TEST(ProviderContainer, ProvidersReadOtherProviders) {
  const Provider<int> base{"base", [](ProviderContainer&) { return std::make_shared<int>(20); }};
  const Provider<int> derived{"derived", [&](ProviderContainer& c) { return std::make_shared<int>(c.read(base) + 1); }};
  ProviderContainer container({base.overrideWithValue(40)});
  EXPECT_EQ(container.read(derived), 41);
}

// Reading a provider that must come from start-up fails with its message,
// every time, and a later override-free read still fails the same way.
TEST(AppProviders, StartUpOnlyProvidersFailWithoutOverride) {
  struct Case {
    std::function<void(ProviderContainer&)> read;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](ProviderContainer& c) { c.read(persistenceProvider); }, "persistenceProvider not initialized"},
      {[](ProviderContainer& c) { c.read(accentColorProvider); }, "not initialized"},
      {[](ProviderContainer& c) { c.read(preferencesProvider); }, "preferencesProvider not initialized"},
  };
  ProviderContainer container;
  for (const Case& c : cases) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        c.read(container);
        ADD_FAILURE() << "no failure for " << c.message;
      } catch (const ProviderError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
    }
  }
}

TEST(AppProviders, DefaultsAndOverrides) {
  ProviderContainer plain;
  EXPECT_TRUE(plain.read(launchArgumentsProvider).isEmpty());
  EXPECT_FALSE(plain.read(appVersionProvider).isEmpty());

  ProviderContainer started({launchArgumentsProvider.overrideWithValue(QStringList{"-v"}),
                             accentColorProvider.overrideWithValue(std::optional<QColor>())});
  EXPECT_EQ(started.read(launchArgumentsProvider), QStringList{"-v"});
  EXPECT_EQ(started.read(accentColorProvider), std::nullopt);  // none is a valid answer
}

}  // namespace
}  // namespace quorvane
