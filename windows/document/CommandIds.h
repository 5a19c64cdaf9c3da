// Command ids of the viewer's menus, accelerators and toolbar that the document and the views handle.
#pragma once

enum : unsigned
{
    ID_FILE_OPEN = 57601,
    ID_OPEN_STUDY = 32787,
    ID_APP_EXIT = 57665,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_SELECT_FRAME = 140,
    // "Apply &To Frame Range": the document's switches that make annotations and zooms reach the frame
    // range of the series.
    ID_APPLY_ANNOTATIONS_TO_RANGE = 32797,
    ID_APPLY_ZOOM_TO_RANGE = 32801,
    ID_FILE_INFORMATION = 33331,
    ID_IMAGE_SIZE = 33212,
    ID_MOVIE_OPTIONS = 33110,
    // The active series as a movie in the desktop's player.
    ID_EXTERNAL_MOVIE_PLAYER = 33780,
    // The DICOMDIR of a disc in a drive.
    ID_OPEN_CD_DVD = 33021,
    ID_SET_ACTIVE_US_REGION = 33097,
    ID_PIXEL_SPACING_SETUP = 33206,
    ID_FIRST_FRAME = 33405,
    ID_PREVIOUS_FRAME = 33406,
    ID_NEXT_FRAME = 33407,
    ID_LAST_FRAME = 33408,
    ID_FIRST_VOLUME = 33401,
    ID_PREVIOUS_VOLUME = 33402,
    ID_NEXT_VOLUME = 33403,
    ID_LAST_VOLUME = 33404,
    ID_LEVEL_WINDOW_DIALOG = 33115,
    // "Create &3D Model" of the document.
    ID_CREATE_3D_MODEL = 33141,
    // The main frame's 3D tool windows.
    ID_3D_BRIGHTNESS = 33176,
    ID_3D_CAMERA = 33193,
    ID_LEVEL_WINDOW_PRESETS = 32924,
    // "All Locali&zer Lines" and "&Cross Reference Lines" of the MPR and series views.
    ID_ALL_LOCALIZER_LINES = 33112,
    ID_CROSS_REFERENCE_LINES = 32988,
    // "&0. Default", then one item per level/window preset.
    ID_WINDOW_PRESET_DEFAULT = 41000,
    ID_WINDOW_PRESET_FIRST = 41001,
    ID_WINDOW_PRESET_LAST = 41400,
    ID_SHOW_ANNOTATIONS = 32773,
    ID_SHOW_MEASUREMENTS = 32775,
    ID_SHOW_OVERLAYS = 32778,
    ID_SHOW_TEXTS_AND_ARROWS = 32779,
    ID_SHOW_RULERS = 33737,
    ID_SHOW_HORIZONTAL_GRID = 33738,
    ID_SHOW_VERTICAL_GRID = 33739,
    // The filters that ask for their parameters first, and the palette of the active frame's image.
    ID_FILTER_SMOOTHING = 33228,
    ID_FILTER_LOCAL_AVERAGING = 33229,
    ID_FILTER_UNSHARP_MASK = 33237,
    ID_FILTER_ADJUST_EDGE_ENHANCEMENT = 33261,
    ID_FILTER_MIN_MASK = 33265,
    ID_FILTER_MEDIAN_MASK = 33266,
    ID_FILTER_MAX_MASK = 33267,
    ID_FILTER_DUST_AND_SCRATCHES = 33271,
    ID_FILTER_SIMPLE_MASK = 33272,
    ID_VIEW_PALETTE = 32877,
    // The display palettes, in palette-number order (Grayscale first).
    ID_PALETTE_FIRST = 32882,
    ID_PALETTE_LAST = 32893,
    // Zoom commands of the image views.
    ID_ACTUAL_SIZE = 32838,
    ID_ZOOM_IN = 32839,
    ID_ZOOM_OUT = 32840,
    ID_FIT_ON_SCREEN = 32841,
    ID_FIT_WIDTH = 32842,
    ID_FIT_HEIGHT = 32843,
    // Cine: the Play commands of the document.
    ID_PLAY = 33100,
    ID_PLAY_REVERSE = 33102,
    ID_PLAY_LOOP = 33104,
    ID_PLAY_SWEEP = 33106,
    ID_PLAY_FAST_FORWARD = 33108,
    ID_MOUSE_OPTIONS = 33210,
    // The display options of annotations and the other options.
    ID_ANNOTATION_FONT_SETUP = 33006,
    ID_DEFAULT_ANNOTATIONS = 33042,
    ID_OTHER_OPTIONS = 33283,
    // What the image view posts: the file contents (to itself), the tiles layout and the close (to the
    // main window).
    ID_FILE_CONTENTS = 32935,
    ID_FILE_HEX_EDITOR = 32936,
    ID_TILES_LAYOUT = 32837,
    ID_CLOSE_ALL = 32854,
    // Copies of the active file, series, study or of all open series into a folder that gets a DICOMDIR.
    ID_COPY_FILE_TO_FOLDER = 34110,
    ID_COPY_SERIES_TO_FOLDER = 34111,
    ID_COPY_STUDY_TO_FOLDER = 34112,
    ID_COPY_ALL_SERIES_TO_FOLDER = 34113,
    // The active frame with the chosen layers on the clipboard, or in an image file the user names.
    ID_COPY_ANNOTATED_IMAGE = 33031,
    ID_SAVE_AS_IMAGE = 33035,
    // Every frame of the active series into image files in a folder; each command has a second id that
    // does the same.
    ID_FRAMES_TO_JPEG = 33073,
    ID_FRAMES_TO_TIFF = 33075,
    ID_FRAMES_TO_PNG = 33290,
    ID_FRAMES_TO_BITMAP = 33291,
    ID_FRAMES_TO_JPEG_2 = 33631,
    ID_FRAMES_TO_TIFF_2 = 33632,
    ID_FRAMES_TO_PNG_2 = 33633,
    ID_FRAMES_TO_BITMAP_2 = 33634,
    // HTML reports of the active frame's file, or of every file of the active series.
    ID_DICOM_TO_HTML = 33084,
    ID_DICOM_TO_HTML_2 = 33628,
    ID_SERIES_TO_HTML = 33333,
    ID_SERIES_TO_HTML_2 = 33630,
    // The interface languages, in the lookup's order (English first).
    ID_LANGUAGE_FIRST = 34000,
    ID_LANGUAGE_LAST = 34022,
    // The annotation context menus of the frames view: texts, arrows, distances and angles.
    ID_ANNOTATION_TEXT_EDIT = 32908,
    ID_ANNOTATION_TEXT_DELETE = 32909,
    ID_ANNOTATION_TEXT_ADD_TO_RANGE = 32910,
    ID_ANNOTATION_ARROW_COLOR = 32911,
    ID_ANNOTATION_ARROW_DELETE = 32912,
    ID_ANNOTATION_ARROW_ADD_TO_RANGE = 32913,
    ID_ANNOTATION_MEASURE_FONT = 32914,
    ID_ANNOTATION_MEASURE_COLOR = 32915,
    ID_ANNOTATION_MEASURE_DELETE = 32916,
    ID_ANNOTATION_MEASURE_ADD_TO_RANGE = 32917,
    // Shows or hides the transfer-function pane.
    ID_TRANSFER_FUNCTION_PANE = 33130,
    // The tools the view's letter keys choose.
    ID_TOOL_PAN_HAND = 32802,
    ID_TOOL_LEVEL_WINDOW = 32803,
    ID_TOOL_DYNAMIC_ZOOM = 32806,
    ID_TOOL_ROI = 32835
};
