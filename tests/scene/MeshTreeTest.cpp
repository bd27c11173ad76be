// Reading mesh-tree documents: nodes, states, animations and keys, the
// codes that reject a file, and the cache that shares trees by key.
#include "AnimationFixtures.h"

#include "scene/Animation.h"
#include "scene/AnimationPlayer.h"

using namespace animfix;
using Scene::MeshTree;

namespace {

// Attributes are read leniently: a number ends at the first character that does not fit, so
// "1.5abc" is 1.5, leading blanks are skipped and a missing attribute is zero. Nodes are numbered
// in document order even when they sit inside another element.
const char* const kNodes = "<mesh pop='0' push='1' px='1.5abc' pz='-2' rx='90'/>"
                           "<g><mesh push='0' px=' 3' ry='-45' rz='180'/></g>"
                           "<mesh pop='1' py='4'/>";

TEST(MeshTreeTest, ReadsNodesStatesAnimationsAndKeys) {
    // Mixes the forms that the reader has to accept: markup inside a text, a prefixed element
    // name, wrapped elements, repeated ids and numbers too large for 16 bits. The checks below
    // follow the order of the document.
    std::string xml =
        "<animating><name>Door</name><description>Left <b>door</b></description>"
        "<x:meshtree xmlns:x='u'>" + std::string(kNodes) + "</x:meshtree>"
        "<states><state id='0' name='closed' animation='1'/><state id='70000' name='open' animation='2'/>"
        "<state id='0' name='again' animation='9'/></states>"
        "<animation id='1' name='close' state='0' framerate='12.5' frameaccel='0.25' nextanimation='1' nextkey='3'>"
        "  <statechange state='4464' start='2' end='8' nextanimation='2' nextkey='1'/>"
        "  <wrap><statechange state='0' start='65537' end='x' nextanimation='5' nextkey='6'/></wrap>"
        "  <key><mesh id='2'><position x='1' y='2' z='3'/><rotation x='90' y='-90' z='45'/></mesh></key>"
        "  <key><mesh id='0'><deep><rotation y='180'/></deep></mesh><mesh id='0'><position x='7'/></mesh></key>"
        "</animation>"
        "<animation id='2' name='first' state='4464'/><animation id='2' name='second' state='0' framerate='3'/>"
        "</animating>";
    std::unique_ptr<MeshTree> tree = treeFromXml(xml);

    EXPECT_EQ(tree->name, "Door");
    // The text of nested elements is joined to that around it.
    EXPECT_EQ(tree->description, "Left door");
    ASSERT_EQ(tree->nodeCount, 3u);
    ASSERT_EQ(tree->nodes.size(), 3u);
    // Angles are given in degrees and stored in radians, so 90 becomes 1.5707964 and -45 becomes
    // -0.78539819.
    const struct {
        uint8_t pop, push;
        Vector3D position, rotation;
    } nodes[] = {
        {0, 1, {1.5f, 0, -2}, {1.5707964f, 0, 0}},
        {0, 0, {3, 0, 0}, {0, -0.78539819f, 3.1415927f}},
        {1, 0, {0, 4, 0}, {0, 0, 0}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tree->nodes[i].pop, nodes[i].pop);
        EXPECT_EQ(tree->nodes[i].push, nodes[i].push);
        EXPECT_EQ(tree->nodes[i].position, nodes[i].position);
        EXPECT_EQ(tree->nodes[i].rotation, nodes[i].rotation);
    }

    // The first declaration of an id wins; ids keep their low 16 bits.
    ASSERT_EQ(tree->states.size(), 2u);
    EXPECT_EQ(tree->states.at(0).name, "closed");
    EXPECT_EQ(tree->states.at(0).animation, 1);
    // 70000 - 65536 = 4464, which is why the animation and the state change above can refer to
    // this state as 4464.
    EXPECT_EQ(tree->states.at(4464).name, "open");

    // The later animation of an id replaces the earlier.
    ASSERT_EQ(tree->animations.size(), 2u);
    EXPECT_EQ(tree->findAnimation(2)->name, "second");
    EXPECT_EQ(tree->findAnimation(2)->framerate, 3.0f);
    // The replacement is complete: what the later declaration leaves out is not taken over from
    // the earlier one.
    EXPECT_EQ(tree->findAnimation(2)->keyCount, 0u);

    const Scene::Animation* a = tree->findAnimation(1);
    ASSERT_NE(a, nullptr);
    // The animation points back to its tree, so it must not be used once the tree is gone.
    EXPECT_EQ(a->tree, tree.get());
    EXPECT_EQ(a->name, "close");
    EXPECT_EQ(a->state, 0);
    EXPECT_EQ(a->framerate, 12.5f);
    EXPECT_EQ(a->frameaccel, 0.25f);
    EXPECT_EQ(a->nextAnimation, 1);
    EXPECT_EQ(a->nextKey, 3);
    // The second change sits inside another element and is still found, in document order.
    ASSERT_EQ(a->stateChanges.size(), 2u);
    EXPECT_EQ(a->stateChanges[0].state, 4464);
    EXPECT_EQ(a->stateChanges[0].start, 2);
    EXPECT_EQ(a->stateChanges[0].end, 8);
    EXPECT_EQ(a->stateChanges[0].nextAnimation, 2);
    EXPECT_EQ(a->stateChanges[0].nextKey, 1);
    // 65537 keeps its low 16 bits and becomes 1, while the end "x" is no number and becomes 0.
    EXPECT_EQ(a->stateChanges[1].start, 1);
    EXPECT_EQ(a->stateChanges[1].end, 0);
    EXPECT_EQ(a->stateChanges[1].nextAnimation, 5);

    // A key holds a position and rotation for each node of the tree, whether the document mentions
    // the node or not; key(k, n) gives those of node n in key k. Unmentioned nodes are zero.
    ASSERT_EQ(a->keyCount, 2u);
    EXPECT_EQ(a->key(0, 2).position, Vector3D(1, 2, 3));
    EXPECT_EQ(a->key(0, 2).rotation, Vector3D(1.5707964f, -1.5707964f, 0.78539819f));
    EXPECT_EQ(a->key(0, 0).position, Vector3D());  // not mentioned by key 0
    EXPECT_EQ(a->key(0, 1).rotation, Vector3D());
    // Key 1 names node 0 twice: each present element overwrites.
    EXPECT_EQ(a->key(1, 0).position, Vector3D(7, 0, 0));
    // The rotation comes from the first mention, where it is nested one level deeper. The second
    // mention has only a position and so leaves it alone.
    EXPECT_EQ(a->key(1, 0).rotation, Vector3D(0, 3.1415927f, 0));
}

TEST(MeshTreeTest, RejectedDocumentsCarryTheirCode) {
    const std::string states = "<state id='0'/><state id='1'/>";
    // Five nodes make 4 the last valid mesh id and 5 the first invalid one.
    const std::string fiveNodes = "<mesh/><mesh/><mesh/><mesh/><mesh/>";
    // Code 4 stands for a wrong root, 2 for a missing tree or bad nesting of nodes, 3 for an
    // animation with an undeclared state, 1 for a mesh id outside the tree, and 0 for an accepted
    // document. Pops are counted against earlier pushes: after push 2, two single pops are fine
    // and a third fails. The id 4294967296 is 2 to the power of 32; cut to 32 bits it would turn
    // into 0 and pass for the first node.
    const struct {
        const char* name;
        std::string xml;
        int code;
    } cases[] = {
        {"other root", "<animation><meshtree/></animation>", 4},
        {"root not at the top", "<wrap><animating><meshtree/></animating></wrap>", 4},
        {"no mesh tree", "<animating><name>x</name></animating>", 2},
        {"first node pops", document("<mesh pop='1'/>", ""), 2},
        {"pops past the pushed", document("<mesh push='2'/><mesh pop='1'/><mesh pop='1'/><mesh pop='1'/>", ""), 2},
        {"pops what was pushed", document("<mesh push='2'/><mesh pop='1'/><mesh pop='1'/>", ""), 0},
        {"siblings", document("<mesh push='1'/><mesh/><mesh pop='1'/>", ""), 0},
        {"empty tree", document("", ""), 0},
        {"undeclared state", document("", states + "<animation state='7'/>"), 3},
        {"declared state", document("", states + "<animation state='1'/>"), 0},
        {"mesh id too large", document(fiveNodes, states + "<animation><key><mesh id='5'/></key></animation>"), 1},
        {"mesh id beyond 32 bits", document(fiveNodes, states + "<animation><key><mesh id='4294967296'/></key></animation>"), 1},
        {"last mesh id", document(fiveNodes, states + "<animation><key><mesh id='4'/></key></animation>"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(c.xml), c.code);
    }
}

TEST(MeshTreeTest, RejectedTreeKeepsWhatWasRead) {
    // The tree is handed out even when the document is rejected, which lets the test look at how
    // far reading got.
    std::unique_ptr<MeshTree> tree;
    // Error 2 at a node: all nodes exist, the failing one as read, later ones zero.
    ASSERT_EQ(readError(document("<mesh push='1' px='1'/><mesh pop='3' px='2'/><mesh px='3' push='4'/>", "<state/>"), &tree), 2);
    // All the nodes are created before their attributes are read, so the count is right although
    // reading stopped at the second one.
    ASSERT_EQ(tree->nodeCount, 3u);
    EXPECT_EQ(tree->nodes[1].pop, 3);
    EXPECT_EQ(tree->nodes[1].position.x, 2.0f);
    EXPECT_EQ(tree->nodes[2].position.x, 0.0f);
    EXPECT_EQ(tree->nodes[2].push, 0);
    // States are read after the nodes, so a bad node keeps them from being read at all.
    EXPECT_TRUE(tree->states.empty());

    // Error 3: nodes, states and the animations before the failing one.
    ASSERT_EQ(readError(document("<mesh/><mesh/>", "<state id='1'/><animation id='4' state='1'/>"
                                                   "<animation id='5' state='2'/><animation id='6' state='1'/>"),
                        &tree),
              3);
    EXPECT_EQ(tree->nodeCount, 2u);
    EXPECT_EQ(tree->states.size(), 1u);
    // Animation 5 names the undeclared state 2 and stops the reading there. Animation 4 was
    // already stored; animation 6 is valid but is not reached.
    ASSERT_EQ(tree->animations.size(), 1u);
    EXPECT_NE(tree->findAnimation(4), nullptr);
}

TEST(MeshTreeTest, KeysOutgrowingTheLimitAreRejected) {
    // Many cheap nodes times many cheap keys would need gigabytes.
    std::string nodes, keys;
    // 5000 nodes times 1000 keys would be 5 million node poses, from a text of only a few dozen
    // kilobytes. The limit has to act on the product, as neither number is remarkable alone.
    for (int i = 0; i < 5000; ++i) nodes += "<mesh/>";
    for (int i = 0; i < 1000; ++i) keys += "<key/>";
    std::unique_ptr<MeshTree> tree;
    EXPECT_EQ(readError(document(nodes, "<state/><animation id='1'>" + keys + "</animation>"), &tree),
              Scene::AnimationError::TooLarge);
    // The animation that is too large is not entered in the tree, not even in part.
    EXPECT_TRUE(tree->animations.empty());
    // Within the limit in one animation, beyond it together with a second one.
    keys.resize(6 * 500);
    // Each key element is six characters long, so the shortened text has exactly 500 whole keys.
    // With 5000 nodes that makes 2.5 million poses, which is still accepted.
    EXPECT_EQ(readError(document(nodes, "<state/><animation id='1'>" + keys + "</animation>")), 0);
    EXPECT_EQ(readError(document(nodes, "<state/><animation id='1'>" + keys + "</animation><animation id='2'>" + keys +
                                            keys + "</animation>")),
              Scene::AnimationError::TooLarge);
}

TEST(MeshTreeTest, CacheSharesOneTreePerFile) {
    AnimationPack pack;
    const std::string good = document("<mesh px='1'/><mesh/>", "<state id='0' animation='1'/><animation id='1'/>");
    FileKey key = pack.add(good);

    // The tree stays with the cache and must not be deleted here; later requests for the same key
    // return this very pointer.
    MeshTree* tree = MeshTree::find(key);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->nodeCount, 2u);
    // A second request does not read the file again.
    pack.overwrite(key, "broken");
    EXPECT_EQ(MeshTree::find(key), tree);
    // Each player is an object of its own, deleted by its owner, but both work on the one shared
    // tree.
    std::unique_ptr<Scene::AnimationPlayer> a(Scene::AnimationPlayer::create(key, 0)),
        b(Scene::AnimationPlayer::create(key, 0));
    EXPECT_EQ(a->tree, tree);
    EXPECT_EQ(b->tree, tree);

    // A file that cannot be opened gives nothing and is not cached.
    EXPECT_EQ(MeshTree::find(AnimationPack::missing()), nullptr);
    // Unlike a rejected file, a missing one leaves no entry behind.
    EXPECT_FALSE(MeshTree::isCached(AnimationPack::missing()));
    EXPECT_EQ(Scene::AnimationPlayer::create(AnimationPack::missing(), 0), nullptr);
}

TEST(MeshTreeTest, RejectedFileStaysRejected) {
    AnimationPack pack;
    const struct {
        const char* name;
        std::string text;
        int code;
    } cases[] = {
        {"malformed XML", "<animating><meshtree></animating>", 4},
        {"not a tree", "<meshes/>", 4},
        {"bad node", document("<mesh pop='2'/>", ""), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileKey key = pack.add(c.text);
        // The first attempt reads the file and prints the message. The second finds the rejected
        // entry in the cache and throws the same code without reading or printing again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            testing::internal::CaptureStdout();
            // Starts at 0 so that a call that fails to throw shows up as a wrong code.
            int code = 0;
            try {
                MeshTree::find(key);
            } catch (const Scene::AnimationError& error) {
                code = error.code;
            }
            std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(code, c.code);
            EXPECT_TRUE(MeshTree::isCached(key));
            // The line is printed once, when the file is read.
            EXPECT_EQ(out.find("rejected (error " + std::to_string(c.code)) != std::string::npos, attempt == 0) << out;
        }
    }
}

TEST(MeshTreeTest, FreeCacheReleasesNodesAndAnimations) {
    AnimationPack pack;
    // Neither the state nor the animation gives a number. Both default to 0 and so match, which is
    // why the document is accepted.
    FileKey key = pack.add(document("<mesh/>", "<state/><animation><key/></animation>"));
    MeshTree* tree = MeshTree::find(key);
    ASSERT_NE(tree, nullptr);
    MeshTree::freeCache();
    EXPECT_TRUE(MeshTree::isCached(key));
    // Freeing empties the tree but keeps it and its cache entry, so a pointer obtained earlier can
    // still be read. It then reports no nodes, with the count in step with the emptied list.
    EXPECT_EQ(tree->nodeCount, 0u);
    EXPECT_TRUE(tree->nodes.empty());
    EXPECT_TRUE(tree->animations.empty());
}

} // namespace
