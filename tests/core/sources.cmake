# The core tests' sources, shared by the Linux build and the Windows build (which runs them
# under Wine).
set(GRABLET_CORE_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CaptureSwitchTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DescribeSecondsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorMessageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExceptionPolicyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FallbackScreenSourceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GatedKeyStateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JpegEncoderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LatchedKeyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadLocaleFormatsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortalPictureTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PressPairingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderDateTimeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RouteChoiceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunsCaptureCommandTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenshotFileWriterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenshotNameTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenshotSaverTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SessionChoiceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SnippingToolNoticeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrftimePictureTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemporaryFileNameTest.cpp)
