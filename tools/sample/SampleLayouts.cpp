/*
 * Builds the XML texts of the explore menu and the editor menu by joining strings. Small helpers
 * return single elements, the frame helper wraps a run of them in a hidden window, and the two
 * menu functions put a menu bar and their frames under one root element. No state is kept, so each
 * call gives the same text. makeSampleData saves the two results in the pack "Global" as
 * Style/ExploreMenu.xml and Style/EditorMenu.xml.
 */
#include <utility>
#include <vector>
#include "tools/sample/SampleLayouts.h"

namespace sample {

// Pieces of the HUD layouts: a control at (left, top) of its frame.
std::string control(const char* kind, const char* name, int left, int top, int width, int height,
                    const char* title = "", const char* extra = "") {
    // The texts are copied in as they are, with no XML escaping, so kind, name and title must be
    // free of quotes, ampersands and angle brackets.
    std::string text = std::string("<") + kind;
    // An empty string means that the attribute is left out, as for labels that nothing refers to
    // by name. The test reads the first character, so null must not be passed.
    if (*name) text += std::string(" name=\"") + name + "\"";
    text += " left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" width=\"" +
            std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    if (*title) text += std::string(" title=\"") + title + "\"";
    // Extra is raw attribute text and brings its own quotes, as in multiselect="yes" for the lists
    // that allow several choices.
    if (*extra) text += std::string(" ") + extra;
    return text + "/>";
}
std::string label(int left, int top, int width, const char* title) {
    // Labels are 16 high and controls beside them mostly 20, which is why callers set a label 2
    // lower than its text box to centre it.
    return control("label", "", left, top, width, 16, title);
}
// A hidden frame; the tools and dialogs show it.
std::string frame(const char* name, const char* title, int left, int top, int width, int height,
                  const std::string& body) {
    // The body must be finished elements, such as the results of control and label joined
    // together; it is put between the tags unchanged. Frame height is not worked out from the
    // body, so a caller that adds a row has to raise the height itself.
    return std::string("<frame name=\"") + name + "\" left=\"" + std::to_string(left) + "\" top=\"" +
           std::to_string(top) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" title=\"" + title + "\" visible=\"false\">" + body + "</frame>";
}
// Labelled one-line fields in two columns, from the given row down.
std::string fields(const std::vector<std::pair<const char*, const char*>>& list, int top) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        // Entries fill a row from left to right before the next row begins, so neighbours in the
        // list stand side by side: "X" and "Pitch" share a row. Columns start at 5 and 155, rows
        // are 24 apart. For the track frame's fifth entry, "Slope", i is 4 and top is 426, which
        // gives left 5 and y 474.
        const int left = 5 + int(i % 2) * 150, y = top + int(i / 2) * 24;
        // Each pair holds the control's name first and its caption second. In the left column the
        // label covers x 5 to 75 and the box 77 to 147; in the right column the box ends at 297,
        // inside the editor's 310 wide panels.
        text += label(left, y + 2, 70, list[i].second) + control("text", list[i].first, left + 72, y, 70, 20);
    }
    return text;
}

// Adding vehicles: packs, their series, the consist being built and the
// start markers, with the number to use (empty: a free one).
std::string addVehicleFrame() {
    // Four columns of lists, from 5 to 565 in a frame 570 wide, with one row of controls under
    // them. The lists end at 240 and the row starts at 250, so taller lists need the row and the
    // frame height moved as well. The two add buttons and "Remove" stand together, while "Place"
    // lines up with the list of start points.
    return frame("addveh", "Add vehicles", 200, 120, 570, 290,
                 label(5, 22, 130, "Packs") + label(145, 22, 130, "Series") + label(285, 22, 135, "Consist") +
                     label(430, 22, 135, "Start at") + control("list", "addveh_packlist", 5, 40, 130, 200) +
                     control("list", "addveh_vehlist", 145, 40, 130, 200) +
                     control("list", "addveh_conlist", 285, 40, 135, 200) +
                     control("list", "addveh_spawnlist", 430, 40, 135, 200) + label(5, 252, 55, "Number") +
                     control("text", "addveh_number", 60, 250, 70, 20) +
                     control("button", "addveh_addcon", 145, 250, 60, 20, "Add") +
                     control("button", "addveh_addconrev", 210, 250, 90, 20, "Add reversed") +
                     control("button", "addveh_remcon", 305, 250, 70, 20, "Remove") +
                     control("button", "addveh_ok", 430, 250, 135, 20, "Place"));
}

// Loading a traffic-control overlay (".ctd" in a pack's "Activities").
std::string loadOverlayFrame() {
    // The two lists end at 225, and the button below them takes 232 to 252 of the frame's 260. The
    // editor's "Load map" frame has the same measures, so a change of layout here is best made
    // there too.
    return frame("loadctd", "Load traffic-control overlay", 250, 150, 330, 260,
                 control("list", "loadctd_pack", 5, 25, 150, 200) + control("list", "loadctd_file", 170, 25, 150, 200) +
                     control("button", "loadctd_load", 170, 232, 150, 20, "Load"));
}

// The menu bars of the explore mode and of the editor.
std::string exploreMenu() {
    // The seven item ids used here appear in the editor's menu with the same titles. Keep the two
    // in step when an id or a title changes.
    return "<control><menubar name=\"menu\">"
           "<menu title=\"Game\"><item id=\"501\" title=\"Add vehicle\"/>"
           "<item id=\"606\" title=\"Load overlay\"/><item id=\"106\" title=\"Quit\"/></menu>"
           "<menu title=\"Traffic control\"><item id=\"602\" title=\"Show panel\"/>"
           "<item id=\"603\" title=\"Commands\"/><item id=\"604\" title=\"Set route\"/>"
           "<item id=\"605\" title=\"Cancel route\"/></menu></menubar>" +
           addVehicleFrame() + loadOverlayFrame() + "</control>\n";
}

// The editor's tool panels stand at the right of a 1000 x 950 window, below
// the menu bar; the map dialogs in the middle. A menu item's title has 76
// pixels: about eleven letters.
std::string editorMenu() {
    // The panels share this corner and width: 680 + 310 = 990 leaves 10 pixels at the window's
    // right edge. The tallest, "editobj", is 900 high and so ends at 930 of 950. Inside a panel
    // the controls keep to x 5 to 305.
    const int x = 680, y = 30, w = 310;
    // The root element stays open here; the frames are appended to it one by one, and the return
    // statement closes it. Positions within a frame are fixed numbers, so a section that grows
    // pushes nothing down by itself. In "editobj", for example, eight fields from 370 fill four
    // rows and end at 462, just above the "Triggers" label at 470; a ninth field would run into
    // that label.
    std::string layout =
        "<control><menubar name=\"menu\">"
        "<menu title=\"Map\"><item id=\"101\" title=\"New map\"/><item id=\"102\" title=\"Load\"/>"
        "<item id=\"103\" title=\"Save\"/><item id=\"104\" title=\"Save as\"/>"
        "<item id=\"105\" title=\"Settings\"/><item id=\"107\" title=\"Export files\"/>"
        "<item id=\"106\" title=\"Quit\"/></menu>"
        "<menu title=\"Terrain\"><item id=\"201\" title=\"Edit terrain\"/>"
        "<item id=\"203\" title=\"Add tile\"/><item id=\"204\" title=\"Remove tile\"/>"
        "<item id=\"206\" title=\"Cut hole\"/><item id=\"205\" title=\"Sort objects\"/></menu>"
        "<menu title=\"Objects\"><item id=\"301\" title=\"Add object\"/>"
        "<item id=\"302\" title=\"Edit object\"/></menu>"
        "<menu title=\"Track\"><item id=\"401\" title=\"Track\"/><item id=\"403\" title=\"Wire\"/></menu>"
        "<menu title=\"Vehicles\"><item id=\"501\" title=\"Add vehicle\"/></menu>"
        "<menu title=\"Traffic control\"><item id=\"602\" title=\"Show panel\"/>"
        "<item id=\"603\" title=\"Commands\"/><item id=\"604\" title=\"Set route\"/>"
        "<item id=\"605\" title=\"Cancel route\"/><item id=\"606\" title=\"Load overlay\"/>"
        "<item id=\"601\" title=\"Control files\"/><item id=\"608\" title=\"Comms\"/></menu>"
        "</menubar>";

    // Editing terrain shows this frame with the terrain cursor.
    layout += frame("terrain", "Edit terrain", x, y, w, 70,
                    label(5, 25, 300, "The cursor marks the ground point") +
                        label(5, 45, 300, "Close this frame to end the tool"));

    // Track: packs, pieces, the piece's parts, and the geometry of the piece laid.
    layout += frame("addtrk", "Track", x, y, w, 500,
                    label(5, 22, 145, "Packs") + label(155, 22, 150, "Track pieces") +
                        control("list", "addtrk_packlist", 5, 40, 145, 150) +
                        control("list", "addtrk_objlist", 155, 40, 150, 150) + label(5, 196, 145, "Parts") +
                        label(155, 196, 150, "Variant") + control("list", "addtrk_submesh", 5, 214, 145, 100) +
                        control("list", "addtrk_submeshpart", 155, 214, 150, 100) +
                        label(5, 320, 300, "Parts switched together") +
                        control("list", "addtrk_submeshmult", 5, 338, 300, 80, "", "multiselect=\"yes\"") +
                        fields({{"addtrk_len", "Length"},
                                {"addtrk_cur", "Turn (deg)"},
                                {"addtrk_hgt", "Height"},
                                {"addtrk_dir", "Direction"},
                                {"addtrk_slp", "Slope"}},
                               426));

    // Adding objects: packs, categories, objects, parts, variables, position.
    layout += frame("addobj", "Add object", x, y, w, 640,
                    label(5, 22, 95, "Packs") + label(105, 22, 95, "Categories") + label(205, 22, 100, "Objects") +
                        control("list", "addobj_packlist", 5, 40, 95, 150) +
                        control("list", "addobj_catlist", 105, 40, 95, 150) +
                        control("list", "addobj_objlist", 205, 40, 100, 150) + label(5, 196, 145, "Parts") +
                        label(155, 196, 150, "Variant") + control("list", "addobj_submesh", 5, 214, 145, 100) +
                        control("list", "addobj_submeshpart", 155, 214, 150, 100) +
                        label(5, 320, 300, "Parts switched together") +
                        control("list", "addobj_submeshmult", 5, 338, 300, 70, "", "multiselect=\"yes\"") +
                        label(5, 414, 300, "Variables") + control("list", "addobj_variables", 5, 432, 300, 80) +
                        control("text", "addobj_variable", 5, 516, 300, 20) +
                        fields({{"addobj_px", "X"},
                                {"addobj_rx", "Pitch"},
                                {"addobj_py", "Y"},
                                {"addobj_ry", "Heading"},
                                {"addobj_pz", "Z"},
                                {"addobj_rz", "Roll"}},
                               544));

    // Editing the selected object: parts, variables, position, cant, triggers
    // and its links.
    layout += frame(
        "editobj", "Edit object", x, y, w, 900,
        label(5, 22, 145, "Parts") + label(155, 22, 150, "Variant") +
            control("list", "editobj_submesh", 5, 40, 145, 100) +
            control("list", "editobj_submeshpart", 155, 40, 150, 100) + label(5, 146, 300, "Parts switched together") +
            control("list", "editobj_submeshmult", 5, 164, 300, 70, "", "multiselect=\"yes\"") +
            label(5, 240, 300, "Variables") + control("list", "editobj_variables", 5, 258, 300, 80) +
            control("text", "editobj_variable", 5, 342, 215, 20) +
            control("button", "editobj_unbind", 225, 342, 80, 20, "Unbind") +
            fields({{"editobj_px", "X"},
                    {"editobj_rx", "Pitch"},
                    {"editobj_py", "Y"},
                    {"editobj_ry", "Heading"},
                    {"editobj_pz", "Z"},
                    {"editobj_rz", "Roll"},
                    {"editobj_cant1", "Cant start"},
                    {"editobj_cant2", "Cant end"}},
                   370) +
            label(5, 470, 300, "Triggers") + control("list", "editobj_triggers", 5, 488, 300, 120) +
            fields({{"editobj_trigtimeout", "Timeout"},
                    {"editobj_trigtime", "Time"},
                    {"editobj_trigdelay", "Delay"},
                    {"editobj_trigtarget", "Target"}},
                   614) +
            control("button", "editobj_addtrig", 5, 666, 95, 20, "Add") +
            control("button", "editobj_addantitrig", 105, 666, 95, 20, "Add inverse") +
            control("button", "editobj_removetrig", 205, 666, 100, 20, "Remove") +
            control("button", "editobj_selecttrig", 5, 690, 95, 20, "Select") +
            control("button", "editobj_inverttrig", 105, 690, 95, 20, "Invert") +
            control("button", "editobj_link", 205, 690, 100, 20, "Link") +
            control("button", "editobj_soundtoggle", 5, 720, 95, 20, "Sound") +
            control("label", "editobj_sound", 105, 722, 200, 16));

    // Overhead wire of the selected track.
    layout += frame("editwire", "Overhead wire", x, y, w, 110,
                    label(5, 27, 70, "Height") + control("text", "editwire_height", 77, 25, 70, 20) +
                        control("button", "editwire_get", 155, 25, 70, 20, "Read") +
                        control("button", "editwire_apply", 230, 25, 75, 20, "Apply") +
                        control("button", "editwire_remove", 5, 55, 145, 20, "Remove wire") +
                        control("button", "editwire_toggletr", 155, 55, 150, 20, "Toggle both ends"));

    // Traffic-control files of the map: the loaded ones, and packs and files to add.
    layout += frame("controls", "Traffic-control files", x, y, w, 450,
                    label(5, 22, 300, "Loaded") + control("list", "controls_list", 5, 40, 300, 120) +
                        control("button", "controls_del", 5, 165, 300, 20, "Remove") + label(5, 192, 145, "Packs") +
                        label(155, 192, 150, "Files") + control("list", "controls_packs", 5, 210, 145, 200) +
                        control("list", "controls_files", 155, 210, 150, 200) +
                        control("button", "controls_add", 155, 418, 150, 20, "Add"));

    // The map dialogs.
    layout += frame("loader", "Load map", 250, 150, 330, 260,
                    control("list", "loader_pack", 5, 25, 150, 200) + control("list", "loader_file", 170, 25, 150, 200) +
                        control("button", "loader_load", 170, 232, 150, 20, "Load"));
    // Laid out like the load dialog, with one more row for the file name: the box takes 232 to
    // 252, the button moves down to 258, and the frame grows from 260 to 285.
    layout += frame("saver", "Save map as", 250, 150, 330, 285,
                    control("list", "saver_pack", 5, 25, 150, 200) + control("list", "saver_file", 170, 25, 150, 200) +
                        label(5, 234, 60, "File") + control("text", "saver_name", 65, 232, 255, 20) +
                        control("button", "saver_save", 170, 258, 150, 20, "Save"));
    // Rows are 25 apart, from 25 to 100. The version has two text boxes side by side, while the
    // revision is a label, so it is not a field to type in.
    layout += frame("settings", "Map settings", 250, 150, 400, 200,
                    label(5, 27, 90, "Name") + control("text", "setname", 100, 25, 290, 20) +
                        label(5, 52, 90, "Creator") + control("text", "setcreator", 100, 50, 290, 20) +
                        label(5, 77, 90, "Version") + control("text", "setversion0", 100, 75, 40, 20) +
                        control("text", "setversion1", 145, 75, 40, 20) + label(195, 77, 60, "Revision") +
                        control("label", "setversion2", 260, 77, 60, 16) + label(5, 102, 90, "Description") +
                        control("text", "setdescription", 100, 100, 290, 20));
    // The same two frames end the explore menu, so an edit to either helper changes both layouts.
    // Their control names must therefore stay different from the names used in the editor's own
    // frames above.
    return layout + addVehicleFrame() + loadOverlayFrame() + "</control>\n";
}

}  // namespace sample
