/*
 * Exercises an in-memory parameter tree: lookup by address, delivery of value changes to
 * observers, and what is left of a parameter once its tree is gone. The fixture builds a fresh
 * tree for each test, and its helper observers append a line per call to one shared log, so
 * comparing the whole log checks order, number and content of the calls together. A plain set
 * reaches the implementor's observer first and then the token observers in the order they were
 * added; a set that carries an originator argument bypasses the implementor's. Reads come from the
 * stored value, or from the provider while nothing has been stored.
 */
#include <AudioToolbox/AUParameters.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two groups, as the editor's bridge builds them: main (0, 1) and advanced (3, 6).
class ParameterTreeTest : public ::testing::Test {
protected:
    // The id doubles as the display name. The absent unit name and the flags value are asserted in
    // the lookup test, so change them in both places.
    static std::shared_ptr<AUParameter> parameter(const char* id, AUParameterAddress address) {
        return AUParameterTree::createParameterWithIdentifier(id, id, address, 0, 1, 0,
                                                              std::nullopt, 0xC0000000, {}, {});
    }

    void SetUp() override {
        main_ = AUParameterTree::createGroupWithIdentifier(
            "main", "Main", {parameter("rate", 0), parameter("depth", 1)});
        // Address 2 is left out on purpose of the lookup test, which expects nothing there. The
        // last parameter shares its group's identifier.
        advanced_ = AUParameterTree::createGroupWithIdentifier(
            "advanced", "Advanced", {parameter("mix", 3), parameter("advanced", 6)});
        tree_ = AUParameterTree::createTreeWithChildren({main_, advanced_});
    }

    // Observers and expectations both format through here, so values are compared as six-decimal
    // text: ("first", 1, 0.75f) gives "first 1 0.750000".
    std::string describe(const char* who, AUParameterAddress address, AUValue value) {
        return std::string(who) + " " + std::to_string(address) + " " + std::to_string(value);
    }

    AUParameterObserverToken addObserver(const char* name) {
        // The lambda keeps the bare `name` pointer, so the text must outlive the observer; the
        // callers pass string literals.
        return tree_->tokenByAddingParameterObserver([this, name](AUParameterAddress a, AUValue v) {
            calls_.push_back(describe(name, a, v));
        });
    }

    void installImplementorObserver() {
        tree_->setImplementorValueObserver([this](AUParameter* p, AUValue v) {
            calls_.push_back(describe("implementor", p->address(), v));
        });
    }

    // The fixture owns the groups besides the tree, so the lifetime test has to reset these too.
    std::shared_ptr<AUParameterGroup> main_, advanced_;
    std::shared_ptr<AUParameterTree> tree_;
    std::vector<std::string> calls_;
};

TEST_F(ParameterTreeTest, ParametersComeInTreeOrderAndAreFoundByAddress) {
    std::vector<AUParameterAddress> addresses;
    for (const auto& p : tree_->allParameters())
        addresses.push_back(p->address());
    EXPECT_EQ(addresses, (std::vector<AUParameterAddress>{0, 1, 3, 6}));
    ASSERT_EQ(tree_->children().size(), 2u);
    EXPECT_EQ(tree_->children()[0], main_);
    auto mix = tree_->parameterWithAddress(3);
    ASSERT_TRUE(mix);
    EXPECT_EQ(mix->identifier(), "mix");
    EXPECT_EQ(mix->keyPath(), "advanced.mix");
    EXPECT_EQ(mix->parent(), advanced_);
    EXPECT_EQ(mix->tree(), tree_);
    EXPECT_EQ(mix->flags(), 0xC0000000u);
    EXPECT_FALSE(mix->unitName().has_value());
    EXPECT_EQ(tree_->parameterWithAddress(2), nullptr);
}

TEST_F(ParameterTreeTest, AControlChangeReachesTheImplementorThenEveryObserverInOrder) {
    installImplementorObserver();
    addObserver("first");
    addObserver("second");
    tree_->parameterWithAddress(1)->setValue(0.75f);
    EXPECT_EQ(calls_, (std::vector<std::string>{describe("implementor", 1, 0.75f),
                                                describe("first", 1, 0.75f),
                                                describe("second", 1, 0.75f)}));
    EXPECT_EQ(tree_->parameterWithAddress(1)->value(), 0.75f);
}

TEST_F(ParameterTreeTest, AnOriginatorChangeSkipsTheOriginatorAndNeverTheImplementorObserver) {
    installImplementorObserver();
    auto first = addObserver("first");
    addObserver("second");
    auto depth = tree_->parameterWithAddress(1);
    depth->setValue(0.25f, first);
    // A null originator skips no token observer, yet still bypasses the implementor's, unlike the
    // one-argument call.
    depth->setValue(0.5f, nullptr);
    EXPECT_EQ(calls_,
              (std::vector<std::string>{describe("second", 1, 0.25f), describe("first", 1, 0.5f),
                                        describe("second", 1, 0.5f)}));
    EXPECT_EQ(depth->value(), 0.5f);
}

TEST_F(ParameterTreeTest, TheProviderIsAskedOnlyForValuesNeverSet) {
    int asked = 0;
    tree_->setImplementorValueProvider([&asked](AUParameter* p) {
        ++asked;
        return static_cast<AUValue>(p->address()) / 10;
    });
    auto mix = tree_->parameterWithAddress(3);
    // Exact equality holds because 3.0f / 10 rounds to the same float as the literal 0.3f.
    EXPECT_EQ(mix->value(), 0.3f);
    EXPECT_EQ(asked, 1);
    mix->setValue(0.9f, nullptr);
    EXPECT_EQ(mix->value(), 0.9f);
    EXPECT_EQ(asked, 1);

    auto lone = parameter("lone", 9);
    EXPECT_EQ(lone->value(), 0.0f); // no provider anywhere, never set
}

TEST_F(ParameterTreeTest, ImplementorBlocksInheritAndTheNearestNodeWins) {
    std::vector<std::string> who;
    tree_->setImplementorValueObserver([&who](AUParameter*, AUValue) { who.push_back("tree"); });
    advanced_->setImplementorValueObserver(
        [&who](AUParameter*, AUValue) { who.push_back("group"); });
    // Parameter 0 finds no observer on its group and falls back to the tree's. Parameter 6 meets
    // its group's first, and the tree's is not called as well.
    tree_->parameterWithAddress(0)->setValue(0.1f);
    tree_->parameterWithAddress(6)->setValue(1.0f);
    EXPECT_EQ(who, (std::vector<std::string>{"tree", "group"}));
}

TEST_F(ParameterTreeTest, RemovedObserversAreNotCalledAndTokensDiffer) {
    auto first = addObserver("first");
    auto second = addObserver("second");
    EXPECT_NE(first, second);
    tree_->removeParameterObserver(first);
    tree_->removeParameterObserver(first); // twice: ignored
    // This token was never handed out and points at nothing, so removal may compare it but not
    // dereference it.
    tree_->removeParameterObserver(reinterpret_cast<AUParameterObserverToken>(0xdead));
    tree_->parameterWithAddress(0)->setValue(0.2f);
    EXPECT_EQ(calls_, (std::vector<std::string>{describe("second", 0, 0.2f)}));
}

TEST_F(ParameterTreeTest, AnObserverMayRemoveItselfOrALaterOneDuringACall) {
    // Captured by reference below, because both are assigned after the lambda is created; copies
    // would stay null.
    AUParameterObserverToken self = nullptr;
    AUParameterObserverToken later = nullptr;
    self = tree_->tokenByAddingParameterObserver([&](AUParameterAddress, AUValue) {
        calls_.push_back("self");
        tree_->removeParameterObserver(self);
        tree_->removeParameterObserver(later);
    });
    later = addObserver("later");
    auto rate = tree_->parameterWithAddress(0);
    rate->setValue(0.3f);
    // No observer is left by now, so two sets log one line.
    rate->setValue(0.4f);
    EXPECT_EQ(calls_, (std::vector<std::string>{"self"}));
}

TEST_F(ParameterTreeTest, NodesOutliveTheirTreeWithoutIt) {
    auto rate = tree_->parameterWithAddress(0);
    addObserver("observer");
    tree_.reset();
    main_.reset();
    advanced_.reset();
    // A parameter does not keep its tree alive: the link reads null, while setting and reading the
    // value go on working.
    EXPECT_EQ(rate->tree(), nullptr);
    rate->setValue(0.6f);
    EXPECT_EQ(rate->value(), 0.6f);
    EXPECT_TRUE(calls_.empty());
}

} // namespace
