// Profile records: defaults, copies and the owning collection.
#include "ToolsSNMPProfiles.h"

#include <gtest/gtest.h>

namespace {

// A profile straight from Add carries the default name and community, and every numeric field and
// all three state flags at zero or false. Add does not set New, even though the record has just
// been added.
TEST(SNMPProfileTest, NewProfileHasTheDefaults)
{
    TSNMPProfiles profiles;
    TSNMPProfile* p = profiles.Add();
    EXPECT_EQ(p->Name, QStringLiteral("New profile"));
    EXPECT_EQ(p->Community, QStringLiteral("wicker"));
    EXPECT_EQ(p->SNMPVer, 0);
    EXPECT_EQ(p->AuthType, 0);
    EXPECT_EQ(p->PrivacyType, 0);
    EXPECT_EQ(p->ID, 0);
    EXPECT_FALSE(p->New);
    EXPECT_FALSE(p->Changed);
    EXPECT_FALSE(p->Deleted);
}

// Each of the three profiles gets a different ID, name, version, password and privacy type, and
// exactly one of the three flags set. This makes any dropped field, reordering or flag mix-up
// after two Assign calls show up at a specific index.
TEST(SNMPProfilesTest, AssignRoundTripKeepsOrderFieldsAndFlags)
{
    TSNMPProfiles profiles;
    for (int i = 0; i < 3; ++i) {
        TSNMPProfile* p = profiles.Add();
        p->ID = 10 + i;
        p->Name = QStringLiteral("p%1").arg(i);
        p->SNMPVer = i;
        p->Password = QStringLiteral("secret%1").arg(i);
        p->PrivacyType = i;
        p->New = i == 0;
        p->Changed = i == 1;
        p->Deleted = i == 2;
    }
    TSNMPProfiles copy;
    copy.Assign(profiles);
    // Editing the copy and then checking the source shows that Assign gives the copy records of
    // its own and does not share the source's.
    copy.Items(1)->Name = QStringLiteral("edited");
    EXPECT_EQ(profiles.Items(1)->Name, QStringLiteral("p1"));
    copy.Items(1)->Name = QStringLiteral("p1");
    // The source already holds three records, so the count check of 3 that follows shows that
    // Assign replaces the existing records rather than appending to them.
    profiles.Assign(copy);
    ASSERT_EQ(profiles.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TSNMPProfile* p = profiles.Items(i);
        EXPECT_EQ(p->ID, 10 + i);
        EXPECT_EQ(p->Name, QStringLiteral("p%1").arg(i));
        EXPECT_EQ(p->SNMPVer, i);
        EXPECT_EQ(p->Password, QStringLiteral("secret%1").arg(i));
        EXPECT_EQ(p->PrivacyType, i);
        EXPECT_EQ(p->New, i == 0);
        EXPECT_EQ(p->Changed, i == 1);
        EXPECT_EQ(p->Deleted, i == 2);
    }
}

TEST(SNMPProfilesTest, DeleteAndClear)
{
    TSNMPProfiles profiles;
    profiles.Add()->Name = QStringLiteral("a");
    profiles.Add()->Name = QStringLiteral("b");
    // Delete works by index and shifts later records down, so "b" moves from index 1 to index 0.
    profiles.Delete(0);
    ASSERT_EQ(profiles.Count(), 1);
    EXPECT_EQ(profiles.Items(0)->Name, QStringLiteral("b"));
    profiles.Clear();
    EXPECT_EQ(profiles.Count(), 0);
}

} // namespace
