// The recycling list view: rows are copies of the template, only the rows in
// view exist, and each one shows the data of the index it is bound to.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using namespace engine;

// A list 300 high with rows 100 high: at most four rows are in view at once
// (three whole ones, or parts of four while scrolled).
struct ListFixture : testing::Test {
    std::unique_ptr<Scene> scene = enginetest::sceneOf(R"({"widgets": [
      {"type": "panel", "name": "Page", "children": [
        {"type": "list", "name": "Rows", "rect": [0, 0, 720, 300], "rowHeight": 100,
         "template": {"type": "panel", "name": "Row", "children": [
           {"type": "text", "name": "TitleText", "text": "template"},
           {"type": "panel", "name": "Box", "children": [{"type": "image", "name": "Icon"}]},
           {"type": "button", "name": "Pick", "handler": "OnPick"}]}}]}]})");
    // Has to stay below scene, because members are initialised in the order they are declared. It
    // points into the scene and is valid only while the scene lives.
    ListView* list = scene->findAs<ListView>("Rows");
    std::vector<std::string> data;
    int binds = 0;

    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use list without checking it.
        ASSERT_TRUE(list);
        list->SetBinder([this](Widget& row, int index) {
            ++binds;
            // at() throws for an index outside the data, so a bind for a row that should not exist
            // fails the test instead of reading past the end.
            row.childAs<Text>("TitleText")->text = data.at(static_cast<size_t>(index));
        });
    }
    // The data has to grow before Insert, because Insert binds the rows in view at once and the
    // binder reads data. Numbering goes on across calls: add(2) then add(8) ends with "item 9".
    void add(int n) {
        for (int i = 0; i < n; ++i)
            data.push_back("item " + std::to_string(data.size()));
        list->Insert(n);
    }
    // Every visible row shows the data of its index, top to bottom, where the
    // scroll offset puts it.
    void expectRowsMatchData() {
        // Below zero means no row has been seen yet. The first visible index may be anything, and
        // each later one has to be exactly one more.
        int expectedIndex = -1;
        for (auto& v : list->visibleRows()) {
            if (expectedIndex >= 0) {
                EXPECT_EQ(v.index, expectedIndex);
            }
            expectedIndex = v.index + 1;
            EXPECT_EQ(v.row->childAs<Text>("TitleText")->text, data.at(static_cast<size_t>(v.index)));
            // For example, row 3 at scroll offset 250 sits at 3 * 100 - 250 = 50.
            EXPECT_FLOAT_EQ(v.row->rect.y, v.index * list->rowHeight - list->scrollOffset());
            EXPECT_TRUE(v.row->activeSelf());
        }
    }
    std::vector<int> visibleIndexes() const {
        std::vector<int> out;
        for (auto& v : list->visibleRows())
            out.push_back(v.index);
        return out;
    }
};

TEST_F(ListFixture, InsertBindsOnlyTheRowsInView) {
    add(2);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(visibleIndexes(), (std::vector<int>{0, 1}));
    expectRowsMatchData();

    add(8);
    EXPECT_EQ(list->count(), 10);
    // Three rows fill the 300 of height, but row 3, which starts exactly at the bottom edge, is
    // bound as well.
    EXPECT_EQ(visibleIndexes(), (std::vector<int>{0, 1, 2, 3}));
    expectRowsMatchData();

    // Rows are live copies of the template, children found by path.
    Widget* row = list->visibleRows()[0].row;
    EXPECT_FALSE(row->isTemplate);
    EXPECT_NE(row, list->rowTemplate());
    EXPECT_EQ(row->parent(), list);
    EXPECT_TRUE(row->shown());
    ASSERT_TRUE(row->childAs<Image>("Box/Icon"));
    EXPECT_FALSE(row->child("Box/Icon")->isTemplate);
    EXPECT_EQ(row->childAs<Button>("Pick")->handler, "OnPick");
    // The binder wrote to the copies only, so the template keeps its own text for rows made later.
    EXPECT_EQ(list->rowTemplate()->childAs<Text>("TitleText")->text, "template");
    EXPECT_EQ(scene->find("TitleText"), nullptr); // rows are not scene widgets

    // shown() depends on the ancestors too: hiding the page, two levels up, is enough to hide the
    // row.
    scene->find("Page")->SetActive(false);
    EXPECT_FALSE(row->shown());
}

TEST_F(ListFixture, ScrollingRecyclesAFixedSetOfRows) {
    add(50);
    std::set<Widget*> seen;
    // Steps of 37 do not line up with the row height, so rows are cut off at many different
    // places. The loop also runs past the largest valid offset, 50 * 100 - 300 = 4700, to check
    // that the list stops there.
    for (float offset = 0; offset <= 5000; offset += 37) {
        list->SetScrollOffset(offset);
        expectRowsMatchData();
        EXPECT_LE(list->visibleRows().size(), 4u);
        for (auto& v : list->visibleRows())
            seen.insert(v.row);
    }
    // Four widgets served all fifty indexes, so rows leaving the view were bound again instead of
    // new ones being made.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 4700); // the last row ends at the bottom edge
    EXPECT_EQ(visibleIndexes().back(), 49);

    list->ScrollToTop();
    EXPECT_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(visibleIndexes(), (std::vector<int>{0, 1, 2, 3}));
    expectRowsMatchData();
}

TEST_F(ListFixture, RowForBringsTheIndexIntoViewBound) {
    add(20);
    struct Case {
        int index;
        bool found;
    };
    // The order makes the list jump both down and up. 20 and -1 lie just outside the valid range 0
    // to 19 and give null.
    for (Case c :
         {Case{17, true}, Case{2, true}, Case{19, true}, Case{0, true}, Case{20, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.index);
        Widget* row = list->RowFor(c.index);
        ASSERT_EQ(row != nullptr, c.found);
        if (!row) continue;
        EXPECT_EQ(row->childAs<Text>("TitleText")->text, data[static_cast<size_t>(c.index)]);
        // The whole row has to be inside the view, not just a part of it.
        EXPECT_GE(row->rect.y, 0);
        EXPECT_LE(row->rect.y + list->rowHeight, list->rect.h);
        expectRowsMatchData();
    }

    // A row already in view does not scroll the list.
    list->SetScrollOffset(550);
    // At offset 550, row 7 covers 150 to 250 of the view, fully visible, so there is no reason to
    // scroll.
    Widget* row = list->RowFor(7);
    ASSERT_TRUE(row);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 550);
    EXPECT_EQ(row->childAs<Text>("TitleText")->text, "item 7");
}

TEST_F(ListFixture, RebindRefillsRowsFromChangedData) {
    add(10);
    // Row 3 is now at 50, fully in view, so RowFor(3) below returns it without scrolling.
    list->SetScrollOffset(250);
    data[3] = "changed";
    // The list does not watch the data: a bound row keeps its old text until Rebind runs the
    // binder again.
    EXPECT_NE(list->RowFor(3)->childAs<Text>("TitleText")->text, "changed");
    list->Rebind();
    EXPECT_EQ(list->RowFor(3)->childAs<Text>("TitleText")->text, "changed");
    expectRowsMatchData();
}

TEST_F(ListFixture, RemoveAllEmptiesTheViewAndInsertStartsAgainFromTheTop) {
    add(10);
    list->SetScrollOffset(400);
    // Copied first because RemoveAll empties visibleRows. The widgets themselves remain, switched
    // off, and are checked through these pointers.
    std::vector<Widget*> rows;
    for (auto& v : list->visibleRows())
        rows.push_back(v.row);

    // With the data already empty, any bind during RemoveAll would throw from at().
    data.clear();
    list->RemoveAll();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(list->visibleRows().empty());
    EXPECT_EQ(list->scrollOffset(), 0);
    for (Widget* r : rows)
        EXPECT_FALSE(r->activeSelf());
    EXPECT_EQ(list->RowFor(0), nullptr);

    // Reset so that the count covers the new insert only: one bind for each of the three rows.
    binds = 0;
    add(3);
    EXPECT_EQ(visibleIndexes(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(binds, 3);
    expectRowsMatchData();
}

TEST_F(ListFixture, DraggingIsPlainStateTheListKeeps) {
    add(10);
    // The flag belongs to whoever handles the drag. Scrolling and rebinding leave it set, and
    // RemoveAll does not turn it on.
    list->isDragging = true;
    list->SetScrollOffset(120);
    list->Rebind();
    EXPECT_TRUE(list->isDragging);
    list->isDragging = false;
    list->RemoveAll();
    EXPECT_FALSE(list->isDragging);
}

} // namespace
