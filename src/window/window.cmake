# The window: Qt 6 Widgets in place of the Windows controls. Included from
# src/CMakeLists.txt, so paths are relative to src/.
# A missing Qt stops the configure: otherwise the window and its tests would
# silently drop out of a passing test run.
find_package(Qt6 COMPONENTS Widgets)
if(NOT Qt6Widgets_FOUND)
    message(FATAL_ERROR "Qt 6 Widgets was not found. Install qt6-base-dev (scripts/setup does), "
                        "or configure with -DRIEGELKAMMER_WINDOW=OFF for the core alone.")
endif()

add_library(riegelkammer_window STATIC
    window/Cp1252.cpp
    window/DropDownList.cpp
    window/Form1.cpp
    window/KeyCodes.cpp
    window/LabelButton.cpp
    window/LineControl.cpp
    window/MessageBox.cpp
    window/Modul_Fun.cpp
    window/PictureButton.cpp
    window/Pictures.cpp
    window/SymbolValidator.cpp
    platform/Gdi32.cpp
    platform/User32.cpp
)
set_target_properties(riegelkammer_window PROPERTIES AUTOMOC ON)
target_link_libraries(riegelkammer_window PUBLIC riegelkammer_rules Qt6::Widgets)
riegelkammer_warnings(riegelkammer_window)

add_executable(riegelkammer main.cpp)
target_link_libraries(riegelkammer PRIVATE riegelkammer_window)
riegelkammer_warnings(riegelkammer)
