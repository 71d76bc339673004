/*
 * Puts ElementIndex and a plain std::vector through the same edits and requires the same answers
 * from both. The random test compares them through agrees() and list() as it goes, then asks the
 * index about elements that were taken out. The second test covers the exceptions thrown on bad
 * calls and the state they leave behind.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/detail/ElementIndex.h>
#include <ZVDodudKit/Model/Elements/Element.h>

#include <algorithm>
#include <random>

using ZVDodudModel::ElementIndex;

namespace {

class ElementIndexTest : public modeltest::ModelTest {
protected:
    static std::shared_ptr<Element> element() { return std::make_shared<Element>(platform::Size(1, 1), nullptr); }

    // Every answer of the index agrees with the plain list.
    static ::testing::AssertionResult agrees(const ElementIndex& index, const std::vector<std::shared_ptr<Element>>& model)
    {
        if (index.size() != model.size())
            return ::testing::AssertionFailure() << "size " << index.size() << " is not " << model.size();
        for (std::size_t i = 0; i < model.size(); ++i) {
            if (index.at(i) != model[i])
                return ::testing::AssertionFailure() << "element " << i << " differs";
            if (index.indexOf(model[i].get()) != i)
                return ::testing::AssertionFailure() << "element " << i << " is found at " << index.indexOf(model[i].get());
        }
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST_F(ElementIndexTest, RandomInsertionsAndRemovalsKeepTheOrderOfAPlainList)
{
    // The seed is fixed and std::mt19937 yields the same sequence everywhere, so a failure at some
    // step can be repeated.
    std::mt19937 random(35);
    ElementIndex index;
    std::vector<std::shared_ptr<Element>> model;
    std::vector<std::shared_ptr<Element>> removed;
    for (int step = 0; step < 20000; ++step) {
        // Values 0 to 3 insert, 4 to 6 remove, 7 removes and puts back, 8 compares the lists and 9
        // leaves both alone. Insertions outweigh lasting removals by four to three, so the list
        // grows by about one element in ten steps, to some 2000 at the end.
        const int what = int(random() % 10);
        if (what < 4 || model.empty()) {
            // Appended, inserted anywhere, or put back where it was taken from (undo).
            std::shared_ptr<Element> e = element();
            std::size_t at = model.size();
            if (what == 1)
                at = random() % (model.size() + 1);
            index.insert(e, at);
            model.insert(model.begin() + std::ptrdiff_t(at), e);
        } else if (what < 8) {
            const std::size_t at = random() % model.size();
            EXPECT_EQ(index.removeAt(at), model[at]);
            // Holding the removed elements keeps new ones from getting their addresses, which
            // would upset the contains() checks at the end.
            removed.push_back(model[at]);
            model.erase(model.begin() + std::ptrdiff_t(at));
            if (what == 7) {
                index.insert(removed.back(), at);
                model.insert(model.begin() + std::ptrdiff_t(at), removed.back());
                // Back in the index, so it must not be among those checked as gone.
                removed.pop_back();
            }
        } else if (what == 8) {
            ASSERT_EQ(index.list(), model) << "at step " << step;
        }
        if (step % 997 == 0)
            ASSERT_TRUE(agrees(index, model)) << "at step " << step;
    }
    ASSERT_TRUE(agrees(index, model));
    for (const auto& gone : removed) {
        EXPECT_FALSE(index.contains(gone.get()));
        EXPECT_EQ(index.indexOf(gone.get()), ElementIndex::npos);
    }
    EXPECT_EQ(index.list(), model);
}

TEST_F(ElementIndexTest, MisuseIsAProgrammingError)
{
    ElementIndex index;
    const auto e = element();
    index.append(e);
    EXPECT_THROW(index.append(e), std::logic_error) << "an element stands once";
    EXPECT_THROW(index.insert(element(), 3), std::out_of_range);
    EXPECT_THROW(index.removeAt(1), std::out_of_range);
    EXPECT_THROW(index.at(1), std::out_of_range);
    // The failed calls left the one element in place.
    EXPECT_EQ(index.size(), 1u);
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_FALSE(index.contains(e.get()));
}
