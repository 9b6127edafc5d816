// The scene: defaults, adding/attaching/finding records, ownership, ambient
// forms, drawing (lights before objects) and the dump.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "scene/scene.h"
#include "centre_pixel.h"

namespace {

// The scene is checked right after construction: the name is kept as given, the description and
// the object group's name have no text, the ambient is 0.2 grey with alpha 1, and the object group
// and all five lists hold no records.
TEST(Scene, StartsWithItsNameGreyAmbientAndEmptyCollections) {
    ogl_scene scene("DATA\\SCENE.3DS");
    EXPECT_TRUE(scene.name == "DATA\\SCENE.3DS");
    EXPECT_EQ(scene.description.text, nullptr);
    const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(scene.ambient[i], grey[i]);
    EXPECT_EQ(scene.objects.name.text, nullptr);
    EXPECT_EQ(scene.objects.members.count, 0);
    EXPECT_EQ(scene.lights.count, 0);
    EXPECT_EQ(scene.cameras.count, 0);
    EXPECT_EQ(scene.groups.count, 0);
    EXPECT_EQ(scene.textures.count, 0);
    EXPECT_EQ(scene.materials.count, 0);
}

// Adds "Dup", "Other", "Dup" and an unnamed record to one collection, then
// looks names up: the first of equal names wins and the cursor stays on it.
template <typename T>
void check_lookup(const char* collection, ogl_list<T*>& list, std::function<T*(const char*)> add,
                  std::function<T*()> attach_unnamed, std::function<T*(const char*)> find) {
    // SCOPED_TRACE labels every failure below with the collection's name, because the same checks
    // run for six collections of one scene.
    SCOPED_TRACE(collection);
    // A lookup in an empty list must return null and leave the cursor null as well.
    EXPECT_EQ(find("Dup"), nullptr) << "empty collection";
    EXPECT_EQ(list.cursor, nullptr);

    T* first = add("Dup");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->name == "Dup");
    // add both creates and appends the record, and the list's cursor is left on the node it just
    // made.
    EXPECT_EQ(list.cursor->value, first) << "the new node is the cursor";
    T* other = add("Other");
    T* second = add("Dup");
    // The unnamed record has a name with no text, which makes it the only match for find(nullptr)
    // below.
    T* unnamed = attach_unnamed();
    EXPECT_EQ(list.cursor->value, unnamed) << "attach leaves the cursor on the new node";
    ASSERT_EQ(list.count, 4);
    EXPECT_NE(first, second);

    // With two "Dup" entries in the list, find must return the one added first and leave the
    // cursor on its node.
    EXPECT_EQ(find("Dup"), first);
    EXPECT_EQ(list.cursor->value, first);
    EXPECT_EQ(find("Other"), other);
    EXPECT_EQ(list.cursor->value, other);
    EXPECT_EQ(find(nullptr), unnamed) << "null matches a name without text";
    EXPECT_EQ(list.cursor->value, unnamed);
    // A case change, a prefix, a trailing space and an empty query must all find nothing, and each
    // failed find sets the cursor back to null.
    for (const char* missing : {"dup", "Du", "Dup ", ""}) {
        EXPECT_EQ(find(missing), nullptr) << '"' << missing << '"';
        EXPECT_EQ(list.cursor, nullptr);
    }
}

// The same lookup checks run on all six collections of one scene, with each collection's add,
// attach and find passed in as lambdas.
TEST(Scene, AddAttachAndFindInEveryCollection) {
    ogl_scene s("scene");
    check_lookup<ogl_object>(
        "objects", s.objects.members, [&](const char* n) { return s.add_object(n); },
        [&] { auto* r = new ogl_object; s.attach_object(r); return r; },
        [&](const char* n) { return s.find_object(n); });
    check_lookup<ogl_light>(
        "lights", s.lights, [&](const char* n) { return s.add_light(n); },
        [&] { auto* r = new ogl_light; s.attach_light(r); return r; },
        [&](const char* n) { return s.find_light(n); });
    // gl_variant starts true and is flipped before each add, so the first add ("Dup") makes a
    // 3DS-target camera, the second ("Other") a GL-target one, and the third a 3DS one again; the
    // kind checks at the end depend on this order.
    bool gl_variant = true;  // alternate the two camera kinds
    check_lookup<ogl_camera>(
        "cameras", s.cameras,
        [&](const char* n) -> ogl_camera* {
            gl_variant = !gl_variant;
            if (gl_variant) return s.add_camera_target_GL(n);
            return s.add_camera_target_3DS(n);
        },
        [&] { auto* r = new ogl_camera_descent_3DS; s.attach_camera(r); return r; },
        [&](const char* n) { return s.find_camera(n); });
    check_lookup<ogl_group>(
        "groups", s.groups, [&](const char* n) { return s.add_group(n); },
        [&] { auto* r = new ogl_group; s.attach_group(r); return r; },
        [&](const char* n) { return s.find_group(n); });
    check_lookup<ogl_texture>(
        "textures", s.textures, [&](const char* n) { return s.add_texture(n); },
        [&] { auto* r = new ogl_texture; s.attach_texture(r); return r; },
        [&](const char* n) { return s.find_texture(n); });
    check_lookup<ogl_material>(
        "materials", s.materials, [&](const char* n) { return s.add_material(n); },
        [&] { auto* r = new ogl_material; s.attach_material(r); return r; },
        [&](const char* n) { return s.find_material(n); });

    // The camera kinds are the ones asked for.
    s.cameras.rewind();
    // rewind moves the cursor to the first camera, the 3DS kind, and next moves it to the second,
    // the GL kind.
    EXPECT_NE(dynamic_cast<ogl_camera_target_3DS*>(s.cameras.cursor->value), nullptr);
    s.cameras.next();
    EXPECT_NE(dynamic_cast<ogl_camera_target_GL*>(s.cameras.cursor->value), nullptr);

    // Null attachments are not kept.
    s.attach_object(nullptr);
    s.attach_camera(nullptr);
    // Four records in each list: the three adds and the one attach made inside check_lookup.
    EXPECT_EQ(s.objects.members.count, 4);
    EXPECT_EQ(s.cameras.count, 4);
}

// Records that count their destruction.
struct counted_triangles : ogl_triangles {
    // deaths points at a counter that belongs to the test, so the destructor can still write to it
    // after the scene that deleted the record is gone.
    int* deaths;
    explicit counted_triangles(int* d) : deaths(d) {}
    // The override keyword requires a virtual base destructor, so deleting through the base
    // pointer that the scene holds still reaches this count.
    ~counted_triangles() override { ++*deaths; }
};
struct counted_vector : ogl_dvector3f_static {
    int* deaths;
    explicit counted_vector(int* d) : deaths(d) {}
    ~counted_vector() override { ++*deaths; }
};

// The scene lives in an inner block, so it is destroyed before the counters are read; a count of 0
// would mean that a record was never deleted.
TEST(Scene, DestructorReleasesEverythingItOwns) {
    int element_deaths = 0, eye_deaths = 0, target_deaths = 0;
    {
        ogl_scene s("scene");
        ogl_object* box = s.add_object("Box01");
        auto* e = new counted_triangles(&element_deaths);
        // Three vertices make one full triangle, so the element has content when it is compiled
        // and added.
        for (int i = 0; i < 3; ++i) e->vertex2f(0, 0);
        e->compile();
        ASSERT_NE(box->add_element(e), nullptr);
        ogl_camera_target_3DS* camera = s.add_camera_target_3DS("Camera01");
        // The camera takes the animated eye vector, and the counter shows that it is deleted
        // together with the camera.
        camera->set_eye(new counted_vector(&eye_deaths));
        auto* attached = new ogl_camera_target_GL;
        // This camera is built outside the scene; once attached, the scene destroys it and the
        // camera destroys its target.
        attached->set_target(new counted_vector(&target_deaths));
        s.attach_camera(attached);
        // The rest is released too (checked by the sanitizer builds).
        s.add_light("Light01");
        // The material's texture and the group's member are also held in the scene's texture list
        // and object group, so these records are shared.
        s.add_material("Red")->texture = s.add_texture("data\\G3.PNG");
        s.add_group("All")->members.append(box);
    }
    EXPECT_EQ(element_deaths, 1) << "scene -> object -> element";
    EXPECT_EQ(eye_deaths, 1) << "scene -> camera -> animated eye";
    EXPECT_EQ(target_deaths, 1) << "attached camera -> animated target";
}

TEST(Scene, AmbientForms) {
    const float rgb[3] = {0.1f, 0.2f, 0.3f};
    const float rgba[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    struct ambient_case {
        const char* form;
        std::function<void(ogl_scene&)> call;
        std::vector<float> want;
    };
    // The three-component forms must give alpha 1, while the four-component forms keep the alpha
    // they are given, even 0.
    const std::vector<ambient_case> cases = {
        {"three floats", [](ogl_scene& s) { s.set_ambient(1, 0.5f, 0.25f); }, {1, 0.5f, 0.25f, 1}},
        {"four floats", [](ogl_scene& s) { s.set_ambient(1, 0.5f, 0.25f, 0); }, {1, 0.5f, 0.25f, 0}},
        {"three-float array", [&](ogl_scene& s) { s.set_ambient3fv(rgb); }, {0.1f, 0.2f, 0.3f, 1}},
        {"four-float array", [&](ogl_scene& s) { s.set_ambient4fv(rgba); }, {0.4f, 0.5f, 0.6f, 0.7f}},
    };
    for (const auto& c : cases) {
        ogl_scene s("scene");
        s.set_ambient(9, 9, 9, 0.5f);  // alpha must be overwritten by the three-component forms
        c.call(s);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.ambient[i], c.want[i]) << c.form << " component " << i;
    }
}

TEST(Scene, DumpWritesObjectsLightsMaterialsAndCameras) {
    ogl_scene s("DATA\\SCENE.3DS");
    s.add_object("Box01");
    s.add_object("Box02");
    s.add_light("Light01");
    s.add_material("Red");
    s.add_material("Blue");
    s.add_camera_target_3DS("Camera01");
    s.add_camera_target_GL("Camera02");
    // Not part of the dump.
    s.add_texture("data\\G3.PNG");
    s.add_group("Boxes");
    // A changed ambient must not show in the dump, so the expected text has no ambient line.
    s.ambient[0] = 0.7f;

    std::ostringstream out;
    dump(&s, out);
    // Dumping a null scene pointer is allowed and appends the single line "A null object." to the
    // same stream.
    dump(static_cast<ogl_scene*>(nullptr), out);
    // Each list line ends with ", " after its last name and is followed by a blank line, and the
    // objects are dumped as a group whose name and description have no text.
    EXPECT_EQ(out.str(),
              "A scene.\n"
              "  Name: \"DATA\\SCENE.3DS\"\n"
              "  Description: \"(null)\"\n"
              "A group.\n"
              "  Name: \"(null)\"\n"
              "  Description: \"(null)\"\n"
              "  Objects: \"Box01\", \"Box02\", \n"
              "\n"
              "A light list.\n"
              "  Lights: \"Light01\", \n"
              "\n"
              "A material list.\n"
              "  Materials: \"Red\", \"Blue\", \n"
              "\n"
              "A camera list.\n"
              "  Cameras: \"Camera01\", \"Camera02\", \n"
              "\n"
              "A null object.\n");
}

using SceneGL = test_support::CentrePixelGLTest;

// The light is red and directional (w = 0) along +z, and the quad's ambient is black, so the
// centre can be red only if the light was already on when the quad was drawn.
TEST_F(SceneGL, DrawAppliesTheLightsBeforeTheObjects) {
    ogl_scene s("scene");
    ogl_light* light = s.add_light("Light01");
    set_diffuse(light, 1, 0, 0);
    set_position(light, 0, 0, 1, 0);
    // A white, unlit-black square facing the light, over the whole screen.
    auto* e = new ogl_quads;
    e->front_ambient(0, 0, 0);
    e->front_diffuse(1, 1, 1);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) e->vertex2fv(c);
    e->compile();
    s.add_object("Quad")->add_element(e);

    // The test turns lighting on itself; draw only has to set up and enable the scene's light.
    glEnable(GL_LIGHTING);
    draw(&s);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The scene's only light is expected on GL_LIGHT7, with GL_LIGHT0 left off.
    EXPECT_TRUE(glIsEnabled(GL_LIGHT7));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    // Lit red: the light was on when the quad was drawn.
    EXPECT_EQ(centre(), (std::vector<int>{255, 0, 0}));
}

// The test sets GL state away from its defaults (light 2 with a blue diffuse, flat shading,
// blending, texturing, a translated projection, modelview mode), then draws an empty scene and a
// null one; every piece must read back unchanged.
TEST_F(SceneGL, DrawingAnEmptyOrNullSceneChangesNoState) {
    const float blue[4] = {0, 0, 1, 1};
    glLightfv(GL_LIGHT2, GL_DIFFUSE, blue);
    glEnable(GL_LIGHT2);
    glShadeModel(GL_FLAT);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0.5f, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    float projection_before[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_before);

    ogl_scene s("empty");
    draw(&s);
    draw(static_cast<ogl_scene*>(nullptr));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Only light 2 may be on, so drawing an empty scene must neither switch lights on nor switch
    // them off.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i), i == 2 ? GL_TRUE : GL_FALSE) << "light " << i;
    float diffuse[4];
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(diffuse[i], blue[i]);
    GLint v = 0;
    glGetIntegerv(GL_SHADE_MODEL, &v);
    EXPECT_EQ(v, GL_FLAT);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_MATRIX_MODE, &v);
    EXPECT_EQ(v, GL_MODELVIEW);
    float projection_after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_after);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection_after[i], projection_before[i]);
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 0}));
}

}  // namespace
