// Materials and mesh renderers headless: slots replaced at run time the way the
// character choice does it, names resolved through the library, and material
// files refused with the file and the material named.
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace bp::test {
namespace {

// Gives the names a renderer would draw with, in slot order. They come from the resolved
// materials, not from the slot strings, so a slot that resolves to nothing known would show the
// name of the library's missing material. The renderer is asked again on each call, which lets a
// test change a slot and see the effect without running a frame.
std::vector<std::string> resolvedNames(MeshRenderer& m, RenderEngine& w) {
    std::vector<std::string> out;
    for (const Material* mat : m.resolvedMaterials(w.render->materials(), w.engine->log())) out.push_back(mat->name);
    return out;
}

// Changes slots in three ways: the whole list through setMaterials, one slot through setMaterial,
// and a plain write to the field. The names are resolved again after each, so a renderer that kept
// its first answer would fail.
TEST(RenderMaterials, ReplacingOneSlotKeepsTheOthersAndIsDrawnAtOnce) {
    RenderEngine w;
    w.load("Figure");
    Object* hero = w.scene().find("Hero");
    ASSERT_NE(hero, nullptr);
    auto* body = hero->getComponent<MeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(resolvedNames(*body, w), (std::vector<std::string>{"Skin", "Cloth", "Leather"}));

    // Copy the list, replace slot 1, assign it back.
    std::vector<std::string> mats = body->materials;
    // mats is a copy, so the renderer still holds "Cloth" here until setMaterials hands the list
    // back.
    mats[1] = "SuitRed";
    body->setMaterials(mats);
    EXPECT_EQ(resolvedNames(*body, w), (std::vector<std::string>{"Skin", "SuitRed", "Leather"}));
    // One slot through the renderer; slots that do not exist change nothing.
    EXPECT_TRUE(body->setMaterial(2, "Metal"));
    // With three slots the valid indices are 0 to 2, so 3 and -1 are the nearest wrong ones on
    // either side. Both calls return false, and the checks below show that the list neither grew
    // nor changed.
    EXPECT_FALSE(body->setMaterial(3, "Red"));
    EXPECT_FALSE(body->setMaterial(-1, "Red"));
    EXPECT_EQ(resolvedNames(*body, w), (std::vector<std::string>{"Skin", "SuitRed", "Metal"}));
    EXPECT_EQ(body->materialCount(), 3);
    // Reading past the last slot gives an empty name instead of failing.
    EXPECT_EQ(body->material(3), "");
    // A field written directly, as a script through the registry does, counts too.
    body->materials[0] = "Grey";
    // No setter ran, so resolving has to notice the changed string by itself.
    EXPECT_EQ(resolvedNames(*body, w)[0], "Grey");
}

TEST(RenderMaterials, UnknownNamesShowTheMissingMaterialAndAreReportedOnce) {
    RenderEngine w;
    MeshRenderer& m = w.add<MeshRenderer>("Crate");
    m.materials = {"Red", "NoSuchPaint"};
    for (int i = 0; i < 5; ++i) {
        // Resolving five times stands for five draws of the same renderer; the unknown name may be
        // logged on the first of them only.
        const auto& mats = m.resolvedMaterials(w.render->materials(), w.engine->log());
        ASSERT_EQ(mats.size(), 2u);
        // Compared by address: the slot points at the library's own missing material. The unknown
        // name still takes up a slot, so the list keeps its length of 2.
        EXPECT_EQ(mats[1], &w.render->materials().missing());
    }
    int reports = 0;
    // The comparison adds 1 for each log line that holds the name. One report per resolve would
    // make this 5.
    for (const std::string& l : w.engine->log().lines()) reports += l.find("NoSuchPaint") != std::string::npos;
    EXPECT_EQ(reports, 1);
    // A mesh is one of the primitives' words: any other never reaches the renderer.
    m.mesh = PrimitiveKind::Sphere;
    std::string err;
    // The refused set has to leave the Sphere assigned above in place and put the unknown word
    // into err.
    EXPECT_FALSE(m.type()->field("mesh")->set(m, Value("teapot"), err));
    EXPECT_NE(err.find("unknown value \"teapot\""), std::string::npos) << err;
    EXPECT_EQ(m.mesh, PrimitiveKind::Sphere);
}

TEST(RenderMaterials, RedefiningAMaterialUpdatesRenderersThatUseIt) {
    RenderEngine w;
    MeshRenderer& m = w.add<MeshRenderer>("Lamp");
    m.materials = {"Beacon"};
    MaterialLibrary& lib = w.render->materials();
    // Resolved before "Beacon" exists, so the renderer has already been given the missing material
    // once. The define below must change that answer although nobody touches the renderer.
    EXPECT_EQ(m.resolvedMaterials(lib, w.engine->log())[0], &lib.missing());
    Material beacon;
    beacon.name = "Beacon";
    beacon.emission = {1.f, 0.f, 0.f};
    const Material& defined = lib.define(beacon);
    EXPECT_EQ(m.resolvedMaterials(lib, w.engine->log())[0], &defined);
    beacon.emission = {0.f, 0.f, 1.f};
    const Material& again = lib.define(beacon);
    EXPECT_EQ(&again, &defined);  // replaced in place
    // The address stayed the same, so only the blue emission proves that the second definition
    // took effect.
    EXPECT_EQ(m.resolvedMaterials(lib, w.engine->log())[0]->emission, Vec3(0.f, 0.f, 1.f));
}

TEST(RenderMaterials, MaterialFilesAreReadFromTheAssetsAtTheFirstScene) {
    RenderEngine w;
    w.load("Figure");
    const Material* suit = w.render->materials().find("SuitRed");
    ASSERT_NE(suit, nullptr);
    EXPECT_NEAR(suit->color.r, 0.7f, 1e-6f);
    EXPECT_EQ(suit->texture, "checker");
    EXPECT_TRUE(suit->emits());
}

TEST(RenderMaterials, BadMaterialFilesAreRefusedWithFileAndMaterialNamed) {
    // One folder serves the whole test: the cases overwrite bad.json in turn, and the folder is
    // removed at the end.
    const auto dir = std::filesystem::temp_directory_path() / "bp_render_materials";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        const char* mustSay;
    };
    const Case cases[] = {
        {R"({"materials": [{"name": "A", "color": [2, 0, 0]}]})", "\"A\": \"color\""},
        {R"({"materials": [{"name": "B", "shine": 1}]})", "\"B\": \"shine\": unknown key"},
        {R"({"materials": [{"name": "C", "texture": "../../etc/passwd.png"}]})", "\"C\": \"texture\""},
        {R"({"materials": [{"name": "D", "texture": "/abs/file.png"}]})", "\"D\": \"texture\""},
        {R"({"materials": [{"name": "E", "texture": "marble"}]})", "\"E\": \"texture\""},
        {R"({"materials": [{"color": [1, 1, 1]}]})", "needs a \"name\""},
        {R"({"materials": [{"name": "Missing"}]})", "reserved"},
        {R"({"materials": {"name": "F"}})", "expected {\"materials\""},
        {R"({"materials": [], "extra": 1})", "unknown key \"extra\""},
        {R"({"materials": [{"name": "G", "smoothness": "high"}]})", "\"G\": \"smoothness\": expected a number"},
        {"{\"materials\": [", "not valid JSON"},
        {"{\"materials\": [\n  {\"name\": \"A\"},\n  5]}", ":3: a material is an object"},
        {"{\"materials\":\n 7}", ":2: expected {\"materials\""},
        {"[1]", ":1: expected {\"materials\""},
        {"{\"materials\": [{\"name\": \"A\", \"smoothness\": 1e999}]}", ":1: number overflow"},
    };
    // A file this deep once overflowed the stack and stopped the main menu from starting.
    const std::string deep = "{\"materials\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}";
    // The array is copied into a vector so that the case built at run time can join it. That case
    // keeps only a pointer into deep, so deep has to outlive the loop.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({deep.c_str(), ":1: nested deeper than"});
    for (const Case& c : all) {
        const std::string path = (dir / "bad.json").string();
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before loadFile opens it.
        std::ofstream(path) << c.text;
        MaterialLibrary lib;
        // The size is compared with its own starting value, so the check holds whatever a new
        // library already contains.
        const std::size_t before = lib.size();
        std::string error;
        // Cutting the text to 80 characters keeps the deeply nested case from filling the test
        // output.
        EXPECT_FALSE(lib.loadFile(path, error)) << std::string(c.text).substr(0, 80);
        // Every refusal names the line.
        EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
        // The character after the path and its colon must be a digit, the start of the line
        // number. The length is tested first so that the index stays inside the string.
        EXPECT_TRUE(error.size() > path.size() + 1 && std::isdigit(static_cast<unsigned char>(error[path.size() + 1]))) << error;
        EXPECT_NE(error.find(c.mustSay), std::string::npos) << error;
        EXPECT_EQ(lib.size(), before) << "nothing of a refused file is taken";
    }
    // The line of the material at fault, in a file of several.
    {
        const std::string path = (dir / "long.json").string();
        std::ofstream(path) << "{\"materials\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",\n   \"shine\": 1}\n]}";
        MaterialLibrary lib;
        std::string error;
        EXPECT_FALSE(lib.loadFile(path, error));
        EXPECT_EQ(error.rfind(path + ":3: material \"B\": \"shine\"", 0), 0u) << error;
    }
    // A good material before a bad one in the same file is not taken either.
    const std::string path = (dir / "half.json").string();
    std::ofstream(path) << R"({"materials": [{"name": "Fine"}, {"name": "Broken", "tiling": [1]}]})";
    MaterialLibrary lib;
    std::string error;
    EXPECT_FALSE(lib.loadFile(path, error));
    EXPECT_EQ(lib.find("Fine"), nullptr);
    std::filesystem::remove_all(dir);
}

// The refused paths include one that starts in a normal folder and climbs out later, so looking at
// the start of a path is not enough. Doubled slashes, spaces, backslashes, other extensions and a
// bare ".png" are refused too.
TEST(RenderMaterials, TexturePathsStayInsideTheAssetFolder) {
    struct Case {
        const char* path;
        bool safe;
    };
    for (const Case& c : {Case{"textures/road.png", true}, Case{"a-b_c.png", true}, Case{"../road.png", false},
                          Case{"textures/../../x.png", false}, Case{"/etc/x.png", false}, Case{"textures//x.png", false},
                          Case{"road.jpg", false}, Case{"road .png", false}, Case{"c:\\x.png", false}, Case{".png", false}})
        EXPECT_EQ(MaterialLibrary::isSafeTexturePath(c.path), c.safe) << c.path;
}

}  // namespace
}  // namespace bp::test
