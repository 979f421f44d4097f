// The front end's button table: the session list's layout, data rows apart from the visible
// rows, scrolling, clearing, rebuilding a list by name while keeping the choice, and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/button_table.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/virtual_screen.h"

namespace {

constexpr int kColumns = 6;
// The column whose text identifies a session when the list is rebuilt, since row numbers change
// from one enumeration to the next.
constexpr int kNameColumn = 3;

// Records every OnCellClicked.
class ClickTable : public CButtonTable {
public:
    // The defaulted comparison lets a test compare the whole list of calls with an expected one in
    // a single check.
    struct Call {
        int32_t row, column, value;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // The row passed in is the one on the screen, not the data row: with two rows scrolled off, a
    // click on data row 5 is recorded as row 3, while the value is that of data row 5.
    void OnCellClicked(int32_t visibleRow, int32_t column, int32_t value) override {
        calls.push_back({visibleRow, column, value});
    }
};

// The session list with `count` sessions "S0", "S1" ... of value 100 + index, their player
// counts in column 4.
void FillSessions(CButtonTable* table, int count) {
    // AddRow fills column 0 and SetCell columns 3 and 4, all three with the value 100 + i. Columns
    // 1, 2 and 5 keep an empty text and the value 0, and the search and click tests count on that.
    for (int i = 0; i < count; ++i) {
        const std::string name = "S" + std::to_string(i);
        // The returned row must equal i, so the table has to be empty when this is called. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(table->AddRow(std::to_string(i).c_str(), 100 + i), i);
        table->SetCell(i, kNameColumn, name.c_str(), 100 + i);
        table->SetCell(i, 4, "1/8", 100 + i);
    }
}

// Gives what the screen shows in a visible row, where GetCellText gives the stored text of a data
// row. A cell that does not exist and one without a caption both read as "", so an empty result
// does not prove that the cell is there.
std::string Caption(const CButtonTable& table, int visibleRow, int column) {
    const CZRButton* cell = table.GetCellButton(visibleRow, column);
    return cell && cell->GetCaption() ? cell->GetCaption() : "";
}

// The states of every visible cell, row by row.
std::vector<int32_t> States(const CButtonTable& table) {
    std::vector<int32_t> states;
    for (int r = 0; r < table.GetVisibleRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount(); ++c) states.push_back(table.GetCellButton(r, c)->GetState());
    return states;
}

// The state the cells of each visible row should have when data row `selected` is selected.
std::vector<int32_t> StatesFor(const CButtonTable& table, int selected) {
    // Built in the same order as States, so the two lists can be compared directly. Visible row r
    // shows data row offset + r: at offset 5, selected row 10 lights visible row 5. With -1, or a
    // row scrolled out of view, no cell matches and all are normal.
    std::vector<int32_t> states;
    for (int r = 0; r < table.GetVisibleRowCount(); ++r)
        for (int c = 0; c < table.GetColumnCount(); ++c)
            states.push_back(table.GetScrollOffset() + r == selected ? kZRButtonPressed : kZRButtonNormal);
    return states;
}

// The id starts at bit 16, the visible row takes bits 8 to 15 and the column the low byte, so row
// 2, column 3 adds 0x203 to the shifted id. Row and column must each fit in a byte, and a data row
// has to be turned into a visible one first.
int32_t FieldOf(const CButtonTable& table, int visibleRow, int column) {
    return (table.GetTableId() << 16) | (visibleRow << 8) | column;
}

TEST(ButtonTable, ANewTableIsEmptyAndTakesTheNextId) {
    CButtonTable a, b;
    EXPECT_GE(a.GetTableId(), kButtonTableFirstId);
    // Only the step between the two ids is fixed; the first one depends on how many tables were
    // made earlier in the same process.
    EXPECT_EQ(b.GetTableId(), a.GetTableId() + 1);
    EXPECT_EQ(a.GetRowCount(), 0);
    EXPECT_EQ(a.GetColumnCount(), 0);
    EXPECT_EQ(a.GetVisibleRowCount(), 0);
    EXPECT_EQ(a.GetX(), 0);
    EXPECT_EQ(a.GetY(), 0);
    EXPECT_EQ(a.GetScrollOffset(), 0);
    EXPECT_EQ(a.GetSelectedRow(), -1);
    EXPECT_EQ(a.GetSelectionKey(), "");
    EXPECT_EQ(a.GetCellText(0, 0), nullptr);
}

TEST(ButtonTable, TheSessionListLaysOutTwelveRowsOfSixTextCells) {
    CButtonTable table;
    table.SetupSessionList();
    ASSERT_EQ(table.GetVisibleRowCount(), kButtonTableSessionRows);
    ASSERT_EQ(table.GetColumnCount(), kColumns);
    struct Column {
        const char* header;
        int32_t x, width;
        uint8_t centred;
    };
    // Each column starts its width and a gap of 2 right of the one before, from x 68.
    const Column kExpected[kColumns] = {{"Ping", 68, 50, 1},       {"Join", 120, 50, 1},   {"#", 172, 28, 0},
                                       {"Game Session", 202, 614, 0}, {"Players", 818, 80, 1}, {"Status", 900, 80, 1}};
    for (int c = 0; c < kColumns; ++c) {
        EXPECT_EQ(table.GetColumn(c)->header, kExpected[c].header);
        EXPECT_EQ(table.GetColumn(c)->width, kExpected[c].width);
        for (int r = 0; r < kButtonTableSessionRows; ++r) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
            const CZRButton& cell = *table.GetCellButton(r, c);
            EXPECT_EQ(cell.GetType(), kZRButtonText);
            EXPECT_EQ(cell.GetX(), kExpected[c].x);
            // The cells are 24 high with a gap of 2, so the rows lie 26 apart and row 3 starts at
            // 366.
            EXPECT_EQ(cell.GetY(), 288 + 26 * r);
            EXPECT_EQ(cell.GetW(), kExpected[c].width);
            EXPECT_EQ(cell.GetH(), 24);
            EXPECT_EQ(cell.IsCentred(), kExpected[c].centred);
            EXPECT_EQ(cell.GetFont(), kZRButtonDefaultFont);
            EXPECT_EQ(cell.GetFieldId(), FieldOf(table, r, c));
            EXPECT_EQ(cell.GetState(), kZRButtonNormal);
            EXPECT_EQ(Caption(table, r, c), "");
        }
    }
    EXPECT_EQ(table.GetRowCount(), 0);

    table.SetupSessionListTall();
    EXPECT_EQ(table.GetVisibleRowCount(), kButtonTableSessionRowsTall);
    EXPECT_EQ(table.GetColumnCount(), kColumns) << "the columns are laid out again, not added twice";
    // Row 23 lies beyond the twelve rows of the first layout, so this cell, at 886, exists only if
    // the second setup really added rows.
    EXPECT_EQ(table.GetCellButton(23, 5)->GetY(), 288 + 26 * 23);
}

TEST(ButtonTable, AColumnAddedLaterGetsAnEmptyCellPerRowAndItsFont) {
    CButtonTable table;
    table.SetPos(10, 20);
    table.SetVisibleRowCount(3);
    table.AddColumn("Hero", 100, 0, -1);
    table.AddRow("Aldo", 7);
    table.AddRow("Brim", 8);
    // The column arrives when two data rows and three visible rows already exist, so it has to
    // extend both: each data row gains a cell with an empty text and value 0, and each visible row
    // a button. A font of -1 stands for the default, while 32 is taken as given.
    table.AddColumn("Level", 40, 1, 32);
    EXPECT_STREQ(table.GetCellText(1, 1), "");
    EXPECT_EQ(table.GetCellValue(1, 1), 0);
    // Visible row 2 has no data behind it, yet its button is there and in place: 112 across, and
    // two steps of 26 below the table's top.
    EXPECT_EQ(table.GetCellButton(2, 1)->GetX(), 10 + 100 + 2);
    EXPECT_EQ(table.GetCellButton(2, 1)->GetY(), 20 + 52);
    EXPECT_EQ(table.GetCellButton(2, 1)->GetFont(), 32);
    EXPECT_EQ(table.GetCellButton(2, 0)->GetFont(), kZRButtonDefaultFont);
    table.SetVisibleRowCount(4);
    EXPECT_EQ(table.GetCellButton(3, 1)->GetFont(), 32) << "a new visible row keeps the column's font";
    EXPECT_EQ(table.GetCellButton(3, 1)->GetFieldId(), FieldOf(table, 3, 1));
}

TEST(ButtonTable, AddRowWithoutColumnsAddsNothing) {
    CButtonTable table;
    table.SetVisibleRowCount(12);
    // The text of a new row goes into column 0, so without a column there is no place for it and
    // no row is made, however many visible rows are set. Callers must expect -1 here instead of a
    // row number.
    EXPECT_EQ(table.AddRow("lonely", 5), -1);
    EXPECT_EQ(table.GetRowCount(), 0);
    table.AddColumn("Game Session", 614, 0, -1);
    EXPECT_EQ(table.AddRow(nullptr, 5), 0) << "a null text is an empty cell";
    EXPECT_STREQ(table.GetCellText(0, 0), "");
    EXPECT_EQ(table.GetCellValue(0, 0), 5);
}

TEST(ButtonTable, CellsOutOfRangeAreIgnoredAndReadAsNothing) {
    CButtonTable table;
    table.SetupSessionList();
    FillSessions(&table, 2);
    struct Case {
        int row, column;
    };
    // With two rows, row 2 is the first one past the data, and kColumns is the first column past
    // the last. SetCell must not grow the table for either. A null text tells such a cell from an
    // empty one; the value 0 does not, since empty cells have it too.
    const Case kOutside[] = {{-1, 0}, {2, 0}, {0, -1}, {0, kColumns}, {100, 100}};
    for (const Case& c : kOutside) {
        SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.column));
        table.SetCell(c.row, c.column, "X", 9);
        EXPECT_EQ(table.GetCellText(c.row, c.column), nullptr);
        EXPECT_EQ(table.GetCellValue(c.row, c.column), 0);
    }
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_STREQ(table.GetCellText(1, kNameColumn), "S1");
    EXPECT_EQ(Caption(table, 2, 0), "") << "no caption appears below the data";
}

TEST(ButtonTable, ARowAddedOutOfViewShowsWhenItIsScrolledIn) {
    CButtonTable table;
    table.SetupSessionList();
    // Twelve rows fill the view exactly, so the thirteenth, data row 12, lies just below it.
    FillSessions(&table, 12);
    // Taken before the row is added, to show that adding a row out of view changes no caption on
    // the screen.
    std::vector<std::string> before;
    for (int r = 0; r < kButtonTableSessionRows; ++r) before.push_back(Caption(table, r, kNameColumn));
    ASSERT_EQ(table.AddRow("12", 112), 12);
    table.SetCell(12, kNameColumn, "S12", 112);
    for (int r = 0; r < kButtonTableSessionRows; ++r)
        EXPECT_EQ(Caption(table, r, kNameColumn), before[r]) << "row " << r << " keeps its caption";
    EXPECT_STREQ(table.GetCellText(12, kNameColumn), "S12");

    // The offset becomes 1, so visible row 11 shows data row 12 and visible row 0 shows data row
    // 1. The captions have to be filled again from the stored data after each step.
    ASSERT_TRUE(table.ScrollDown());
    EXPECT_EQ(Caption(table, 11, kNameColumn), "S12");
    EXPECT_EQ(Caption(table, 11, 0), "12");
    EXPECT_EQ(Caption(table, 0, kNameColumn), "S1");

    // Set while in view, the caption follows at once; scrolled back, the row leaves the view.
    table.SetCell(12, 5, "Open", 0);
    EXPECT_EQ(Caption(table, 11, 5), "Open");
    ASSERT_TRUE(table.ScrollUp());
    EXPECT_EQ(Caption(table, 11, kNameColumn), "S11");
    EXPECT_EQ(Caption(table, 0, kNameColumn), "S0");
}

TEST(ButtonTable, ScrollingStopsAtTheLastFullPage) {
    struct Case {
        int rows;
        int lastOffset;  // where ScrollDown stops
    };
    // The last offset is the number of rows less the twelve visible ones, and never below 0: 13
    // rows stop at 1, 30 rows at 18, and up to twelve rows do not scroll at all.
    const Case kCases[] = {{0, 0}, {5, 0}, {12, 0}, {13, 1}, {30, 18}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        CButtonTable table;
        table.SetupSessionList();
        FillSessions(&table, c.rows);
        EXPECT_FALSE(table.ScrollUp()) << "nothing above the first row";
        // Each call that returns true moves the view by one row, so the count of such calls equals
        // the offset reached.
        int downs = 0;
        while (table.ScrollDown()) ++downs;
        EXPECT_EQ(downs, c.lastOffset);
        EXPECT_EQ(table.GetScrollOffset(), c.lastOffset);
        EXPECT_FALSE(table.ScrollDown());
        if (c.rows > 0) {
            EXPECT_EQ(Caption(table, 0, kNameColumn), "S" + std::to_string(c.lastOffset));
        }
        // A short list ends before the view does: with 5 rows the last caption is in visible row
        // 4, with 30 rows visible row 11 shows S29. An empty list gives -1 and has nothing to
        // check.
        const int lastShown = std::min(c.rows, kButtonTableSessionRows) - 1;
        if (lastShown >= 0) {
            EXPECT_EQ(Caption(table, lastShown, kNameColumn), "S" + std::to_string(c.lastOffset + lastShown));
        }
        int ups = 0;
        while (table.ScrollUp()) ++ups;
        EXPECT_EQ(ups, c.lastOffset);
        EXPECT_EQ(table.GetScrollOffset(), 0);
    }
}

TEST(ButtonTable, ClearEmptiesTheDataButKeepsColumnsAndVisibleRows) {
    CButtonTable table;
    table.SetupSessionList();
    FillSessions(&table, 30);
    // The view is scrolled and a row selected first, so that Clear has both an offset and a
    // selection to reset.
    table.ScrollDown();
    table.ScrollDown();
    table.SelectRow(4);
    table.Clear();
    EXPECT_EQ(table.GetRowCount(), 0);
    // All thirty former rows are asked for and must give null, not an empty text: the rows
    // themselves are gone, not just their contents.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < kColumns; ++c) EXPECT_EQ(table.GetCellText(r, c), nullptr);
    EXPECT_EQ(table.GetColumnCount(), kColumns);
    EXPECT_EQ(table.GetVisibleRowCount(), kButtonTableSessionRows);
    EXPECT_EQ(table.GetSelectedRow(), -1);
    EXPECT_EQ(table.GetScrollOffset(), 0);
    for (int r = 0; r < kButtonTableSessionRows; ++r)
        for (int c = 0; c < kColumns; ++c) EXPECT_EQ(Caption(table, r, c), "");
    EXPECT_EQ(States(table), StatesFor(table, -1));

    // RemoveAll goes further than Clear and drops the columns and visible rows too, so AddRow
    // fails as it does on a new table until columns are added again.
    table.RemoveAll();
    EXPECT_EQ(table.GetColumnCount(), 0);
    EXPECT_EQ(table.GetVisibleRowCount(), 0);
    EXPECT_EQ(table.AddRow("x", 1), -1);
}

TEST(ButtonTable, SelectingARowLightsItsVisibleCells) {
    CButtonTable table;
    table.SetupSessionList();
    FillSessions(&table, 20);
    table.SelectRow(3);
    EXPECT_EQ(table.GetSelectedRow(), 3);
    EXPECT_EQ(States(table), StatesFor(table, 3));
    // 20 is the first row past the data. A bad row leaves the present selection standing, so
    // SelectRow(-1) is no way to deselect.
    for (int bad : {-1, 20, 99}) {
        table.SelectRow(bad);
        EXPECT_EQ(table.GetSelectedRow(), 3) << bad << " is ignored";
    }
    for (int i = 0; i < 5; ++i) table.ScrollDown();
    EXPECT_EQ(States(table), StatesFor(table, 3)) << "scrolled out of view, no cell is lit";
    // The view stays at offset 5 when a row is selected by its text, so row 10 lights up in
    // visible row 5.
    table.SelectRowByText(kNameColumn, "S10");
    EXPECT_EQ(table.GetSelectedRow(), 10);
    EXPECT_EQ(table.GetCellButton(5, 0)->GetState(), kZRButtonPressed);
    EXPECT_EQ(States(table), StatesFor(table, 10));
}

TEST(ButtonTable, FindRowMatchesTheWholeTextInOneColumn) {
    CButtonTable table;
    table.SetupSessionList();
    FillSessions(&table, 3);
    table.SetCell(2, kNameColumn, "S0", 102);  // a second row of the same name
    struct Case {
        int column;
        const char* text;
        int row;
    };
    // The comparison is exact and minds case and trailing spaces, and the first match wins: "S0"
    // gives row 0 although row 2 bears the name too. A null text or a column out of range finds
    // nothing. An empty text is searched for like any other, so it finds row 0 in the unset status
    // column but nothing among the names.
    const Case kCases[] = {
        {kNameColumn, "S1", 1}, {kNameColumn, "S0", 0},  {kNameColumn, "S", -1},  {kNameColumn, "S1 ", -1},
        {kNameColumn, "s1", -1}, {0, "1", 1},            {kNameColumn, "", -1},  {-1, "S1", -1},
        {kColumns, "S1", -1},   {kNameColumn, nullptr, -1}, {5, "", 0},  // the empty status cells
    };
    for (const Case& c : kCases)
        EXPECT_EQ(table.FindRow(c.column, c.text), c.row) << c.column << " " << (c.text ? c.text : "(null)");
}

// The session list rebuilt from a new enumeration as the page does it.
void Rebuild(CButtonTable* table, const std::vector<std::string>& names) {
    // The order matters: Clear drops the selected row, so its name has to be saved as the key
    // beforehand, and it can only be looked up once the new rows are in. The key itself survives
    // Clear. Had the row number been kept instead, a session that moved would lose the choice to
    // whichever one took its place.
    table->SaveSelection(kNameColumn);
    table->Clear();
    for (size_t i = 0; i < names.size(); ++i) {
        const int row = table->AddRow(std::to_string(i + 1).c_str(), static_cast<int32_t>(i));
        table->SetCell(row, kNameColumn, names[i].c_str(), static_cast<int32_t>(i));
    }
    table->RestoreSelection(kNameColumn);
}

TEST(ButtonTable, RebuildingTheListKeepsTheSessionOfTheSameName) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        int selectBefore;  // -1: nothing selected
        std::vector<std::string> after;
        int selectedAfter;
    };
    // In the second case, for example, Birch is selected in row 1 and its name saved; the new list
    // has Birch in row 3, so row 3 is selected. If the name is not found, nothing is selected,
    // rather than a neighbour or a similar name.
    const Case kCases[] = {
        {"the same list", {"Ash", "Birch", "Cedar"}, 1, {"Ash", "Birch", "Cedar"}, 1},
        {"the session moved down", {"Ash", "Birch", "Cedar"}, 1, {"Dune", "Ash", "Cedar", "Birch"}, 3},
        {"the session moved up", {"Ash", "Birch", "Cedar"}, 2, {"Cedar"}, 0},
        {"the session went away", {"Ash", "Birch", "Cedar"}, 1, {"Ash", "Cedar"}, -1},
        {"a name that only starts alike", {"Ash", "Birch"}, 1, {"Birches", "Bir"}, -1},
        {"nothing was selected", {"Ash", "Birch"}, -1, {"Ash", "Birch"}, -1},
        {"the list emptied", {"Ash"}, 0, {}, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CButtonTable table;
        table.SetupSessionList();
        // Nothing is selected at this first build, so the saved key is empty and no row is chosen
        // by it.
        Rebuild(&table, c.before);
        // For the case without a selection this passes -1, which SelectRow ignores.
        table.SelectRow(c.selectBefore);
        Rebuild(&table, c.after);
        EXPECT_EQ(table.GetSelectedRow(), c.selectedAfter);
        EXPECT_EQ(States(table), StatesFor(table, c.selectedAfter));
        // The key keeps the old name even when that session is no longer in the list.
        EXPECT_EQ(table.GetSelectionKey(), c.selectBefore >= 0 ? c.before[c.selectBefore] : "");
        for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(Caption(table, static_cast<int>(i), kNameColumn), c.after[i]);
    }
}

TEST(ButtonTable, RestoringPullsTheScrollBackToAFullLastPage) {
    CButtonTable table;
    table.SetupSessionList();
    FillSessions(&table, 30);
    while (table.ScrollDown()) {
    }
    ASSERT_EQ(table.GetScrollOffset(), 18);
    // Thirty rows with 24 visible allow an offset of 6 at most, so 18 has to come down to 6; with
    // 40 visible the difference is negative and the offset becomes 0. This holds with no selection
    // to restore.
    table.SetVisibleRowCount(24);  // twelve rows past the data now
    table.RestoreSelection(kNameColumn);
    EXPECT_EQ(table.GetScrollOffset(), 6);
    table.SetVisibleRowCount(40);
    table.RestoreSelection(kNameColumn);
    EXPECT_EQ(table.GetScrollOffset(), 0) << "every row fits";
}

TEST(ButtonTable, AClickOfAnotherTableChangesNothing) {
    ClickTable table;
    CButtonTable other;
    table.SetupSessionList();
    other.SetupSessionList();
    FillSessions(&table, 5);
    table.SelectRow(2);
    const std::vector<int32_t> states = States(table);
    // The first two fields name cells that would be valid in this table too; only the id in the
    // upper bits tells them apart. The last is in the range of the plain buttons.
    for (int32_t field : {FieldOf(other, 0, 0), FieldOf(other, 2, 3), 0, -1, kZRButtonFieldBase | 3}) {
        EXPECT_FALSE(table.HandleClick(field)) << std::hex << field;
        EXPECT_EQ(table.GetSelectedRow(), 2);
        EXPECT_EQ(States(table), states);
    }
    EXPECT_TRUE(table.calls.empty());
}

TEST(ButtonTable, AClickOnAnyColumnSelectsTheWholeRow) {
    for (int column = 0; column < kColumns; ++column) {
        SCOPED_TRACE("column " + std::to_string(column));
        ClickTable table;
        table.SetupSessionList();
        FillSessions(&table, 20);
        // An earlier selection, which the click has to replace.
        table.SelectRow(0);
        table.ScrollDown();
        table.ScrollDown();  // visible row 3 shows data row 5
        // Offset 2 plus visible row 3 is data row 5, whose cells in columns 0, 3 and 4 hold 100 +
        // 5 = 105. The expected calls are the same whichever column was clicked.
        ASSERT_TRUE(table.HandleClick(FieldOf(table, 3, column)));
        EXPECT_EQ(table.GetSelectedRow(), 5);
        EXPECT_EQ(States(table), StatesFor(table, 5));
        // Once per column, in order, with the selected row's values (column 5 was never set).
        const std::vector<ClickTable::Call> expected = {{3, 0, 105}, {3, 1, 0}, {3, 2, 0},
                                                        {3, 3, 105}, {3, 4, 105}, {3, 5, 0}};
        EXPECT_EQ(table.calls, expected);
    }
}

TEST(ButtonTable, AClickOnAnEmptyRowClearsTheLookButKeepsTheSelection) {
    ClickTable table;
    table.SetupSessionList();
    FillSessions(&table, 4);
    table.SelectRow(1);
    // Only visible rows 0 to 3 have data. The click still belongs to this table, so the result is
    // true, but nothing is reported through OnCellClicked. From here on the lit cells and
    // GetSelectedRow disagree, so the look alone does not tell what is selected.
    EXPECT_TRUE(table.HandleClick(FieldOf(table, 7, 0)));
    EXPECT_EQ(table.GetSelectedRow(), 1);
    EXPECT_EQ(States(table), StatesFor(table, -1)) << "every visible cell in state 0";
    EXPECT_TRUE(table.calls.empty());
    // 200 fits in the row byte but lies past the twelve visible rows, so it must be caught before
    // any cell is looked up.
    EXPECT_TRUE(table.HandleClick(FieldOf(table, 200, 0))) << "a row byte past the visible rows";
    EXPECT_TRUE(table.calls.empty());
}

TEST(ButtonTable, CellsRegisterTheirFieldsMovedByTheOffset) {
    // The screen size, the anchor and the mouse fields are global, so they are set here rather
    // than taken as another test left them. With these values the fields come out unscaled, as the
    // width of 28 and height of 24 checked below show.
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    GUI_SetHorzAnchor(0);
    Mouse_ClearFields();
    CButtonTable table;
    table.SetupSessionList();
    // The first argument is the first button slot to use and the result is the next free one: 5 +
    // 12 * 6 = 77.
    EXPECT_EQ(table.AddMouseFields(5, 10, 20), 5 + kButtonTableSessionRows * kColumns);
    ASSERT_EQ(gMouseFieldCount, kButtonTableSessionRows * kColumns);
    // Row by row: the third field is row 0, column 2; field 7 is row 1, column 1.
    EXPECT_EQ(gMouseButtonSlots[7].id, FieldOf(table, 0, 2));
    EXPECT_EQ(gMouseButtonSlots[7].x, 172 + 10);
    EXPECT_EQ(gMouseButtonSlots[7].y, 288 + 20);
    // Slot 12 is the start slot 5, plus one row of six cells, plus one column.
    EXPECT_EQ(gMouseButtonSlots[5 + kColumns + 1].id, FieldOf(table, 1, 1));
    EXPECT_EQ(gMouseButtonSlots[5 + kColumns + 1].y, 288 + 26 + 20);
    // The rectangles are counted from 0 after the clear, whatever the start slot, so row 0, column
    // 2 is index 2 here but slot 7 above.
    EXPECT_EQ(gMouseFieldX1[2] - gMouseFieldX0[2], 28);
    EXPECT_EQ(gMouseFieldY1[2] - gMouseFieldY0[2], 24);

    CButtonTable bare;  // cells that were never set up stay disabled and register nothing
    bare.SetVisibleRowCount(2);
    bare.AddColumn("Hero", 100, 0, -1);
    EXPECT_EQ(bare.AddMouseFields(3, 0, 0), 3);
}

}  // namespace
