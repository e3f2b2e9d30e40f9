// The remembered cast answers what dynamic_cast answers, whatever order the objects come in.
#include "Product/RememberedCast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Base {
  virtual ~Base() = default;
};
struct Left : virtual Base {
  int left = 1;
};
struct Right : virtual Base {
  int right = 2;
};
struct Both : Left, Right {};
struct OnlyLeft : Left {};
struct OnlyRight : Right {};
// More types than the cast remembers, so that what it knows is forgotten and learnt again.
template <int N> struct Numbered : Left, Right { int number = N; };
template <int N> struct NumberedLeft : Left { int number = N; };

// A base present twice (not virtual): the same static type at two places of one object.
struct Part {
  virtual ~Part() = default;
  int part = 0;
};
struct FirstPart : Part {};
struct SecondPart : Part {};
struct TwoParts : FirstPart, SecondPart {};

std::vector<std::unique_ptr<Base>> Objects() {
  std::vector<std::unique_ptr<Base>> objects;
  objects.push_back(std::make_unique<Both>());
  objects.push_back(std::make_unique<OnlyLeft>());
  objects.push_back(std::make_unique<OnlyRight>());
  objects.push_back(std::make_unique<Numbered<1>>());
  objects.push_back(std::make_unique<NumberedLeft<1>>());
  objects.push_back(std::make_unique<Numbered<2>>());
  objects.push_back(std::make_unique<NumberedLeft<2>>());
  objects.push_back(std::make_unique<Numbered<3>>());
  objects.push_back(std::make_unique<NumberedLeft<3>>());
  objects.push_back(std::make_unique<Numbered<4>>());
  objects.push_back(std::make_unique<NumberedLeft<4>>());
  objects.push_back(std::make_unique<Both>());
  return objects;
}

TEST(RememberedCast, AnswersAsDynamicCastOverAVirtualBaseAndAcross) {
  const std::vector<std::unique_ptr<Base>> objects = Objects();
  // Several rounds in changing orders: the first round learns, the later ones answer from what
  // was kept or, past its few entries, learn again.
  for (int round = 0; round < 4; ++round) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      Base* object = objects[(i * (round + 1) + round) % objects.size()].get();
      SCOPED_TRACE(testing::Message() << "round " << round << ", " << typeid(*object).name());
      EXPECT_EQ(qor::RememberedCast<Right>(object), dynamic_cast<Right*>(object));
      EXPECT_EQ(qor::RememberedCast<Left>(object), dynamic_cast<Left*>(object));
      Left* left = dynamic_cast<Left*>(object);
      EXPECT_EQ(qor::RememberedCast<Right>(left), dynamic_cast<Right*>(left)) << "across, from the other side";
      if (Right* right = qor::RememberedCast<Right>(object)) {
        EXPECT_EQ(right->right, 2);
      }
    }
  }
  EXPECT_EQ(qor::RememberedCast<Right>(static_cast<Base*>(nullptr)), nullptr);
}

TEST(RememberedCast, TellsApartTheTwoPlacesOfABaseHeldTwice) {
  TwoParts object;
  Part* first = static_cast<FirstPart*>(&object);
  Part* second = static_cast<SecondPart*>(&object);
  ASSERT_NE(first, second);
  for (int round = 0; round < 2; ++round) {
    for (Part* part : {first, second, second, first}) {
      EXPECT_EQ(qor::RememberedCast<TwoParts>(part), &object);
      EXPECT_EQ(qor::RememberedCast<SecondPart>(part), static_cast<SecondPart*>(&object));
      EXPECT_EQ(qor::RememberedCast<FirstPart>(part), static_cast<FirstPart*>(&object));
    }
  }
}

} // namespace
