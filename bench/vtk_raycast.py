#!/usr/bin/python3
"""VTK's side of bench_raycast: its GPU volume ray caster drawing the same volume, viewport, camera,
sample distance and (as near as VTK allows) transfer functions as our volume windows, offscreen.

  vtk_raycast.py make RAW W H D
      writes the benchmark's CT phantom as float32 voxels, x fastest, values 0 to 1.
  vtk_raycast.py render --raw RAW --dims W H D --mode mip|shaded ...
      draws one warm-up frame (upload and shader build), saves it with --picture, then times
      --frames frames, each turned a step about the screen's vertical axis and read back, and
      prints "fps=<frames a second>" and "cpu_s=<processor seconds a frame, all threads>".

Our windows' camera is left-handed (x right, y up, z into the screen); VTK's is right-handed, so
the saved picture is mirrored back before it is written, to lie as ours does.
"""
import argparse
import math
import sys
import time

import numpy as np


def make_phantom(path, w, h, d):
    """A CT-like body: air around an elliptic trunk of soft tissue with two lungs, a spine and
    ribs of bone, and a contrast-filled vessel; values as the volume builder maps them (0 to 1)."""
    z, y, x = np.meshgrid(
        np.linspace(-1, 1, d, dtype=np.float32),
        np.linspace(-1, 1, h, dtype=np.float32),
        np.linspace(-1, 1, w, dtype=np.float32),
        indexing="ij",
    )
    v = np.zeros((d, h, w), dtype=np.float32)
    trunk = (x / 0.85) ** 2 + (y / 0.62) ** 2 < 1
    v[trunk] = 0.30 + 0.02 * np.sin(9 * x[trunk]) * np.cos(7 * z[trunk])
    for cx in (-0.4, 0.4):
        lung = ((x - cx) / 0.3) ** 2 + ((y + 0.05) / 0.42) ** 2 + (z / 0.95) ** 2 < 1
        v[lung] = 0.05
    spine = (x / 0.1) ** 2 + ((y - 0.45) / 0.1) ** 2 < 1
    v[spine] = 0.75
    r = np.sqrt((x / 0.8) ** 2 + (y / 0.57) ** 2)
    ribs = (np.abs(r - 0.93) < 0.035) & (np.abs(np.sin(z * 14)) > 0.7)
    v[ribs] = 0.62
    vessel = ((x + 0.05) / 0.06) ** 2 + ((y + 0.1) / 0.06) ** 2 < 1
    v[vessel] = 0.5
    np.clip(v, 0, 1, out=v)
    v.tofile(path)


def rotation(axis, a):
    """Our row-vector rotation matrices (p * R), left-handed."""
    c, s = math.cos(a), math.sin(a)
    if axis == 0:
        return np.array([[1, 0, 0], [0, c, s], [0, -s, c]])
    if axis == 1:
        return np.array([[c, 0, -s], [0, 1, 0], [s, 0, c]])
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])


def camera_in_model(rx, ry, rz, distance):
    """Eye, up and forward of our camera in the volume's unit-cube coordinates."""
    m = rotation(0, rx) @ rotation(1, ry) @ rotation(2, rz)
    inv = m.T  # a rotation's inverse
    eye = np.array([0.0, 0.0, distance]) @ inv + 0.5
    up = np.array([0.0, 1.0, 0.0]) @ inv
    forward = np.array([0.0, 0.0, 1.0]) @ inv
    return eye, up, forward


def render(args):
    import vtk
    from vtk.util import numpy_support

    w, h, d = args.dims
    voxels = np.fromfile(args.raw, dtype=np.float32)
    if voxels.size != w * h * d:
        sys.exit(f"{args.raw}: {voxels.size} voxels, not {w * h * d}")
    # Our windows stretch the volume to the unit cube; physical units here are x voxels, the cube's
    # side is `side`, and each voxel's centre lies where our texture coordinates put it.
    side = float(w)
    spacing = (side / w, side / h, side / d)
    image = vtk.vtkImageData()
    image.SetDimensions(w, h, d)
    image.SetSpacing(*spacing)
    image.SetOrigin(spacing[0] / 2, spacing[1] / 2, spacing[2] / 2)
    scalars = numpy_support.numpy_to_vtk(voxels, deep=False, array_type=vtk.VTK_FLOAT)
    image.GetPointData().SetScalars(scalars)

    mapper = vtk.vtkGPUVolumeRayCastMapper()
    mapper.SetInputData(image)
    mapper.SetAutoAdjustSampleDistances(0)
    mapper.SetLockSampleDistanceToInputSpacing(0)
    mapper.SetSampleDistance(args.sample_distance * side)
    mapper.SetImageSampleDistance(1.0)
    mapper.SetUseJittering(0)

    prop = vtk.vtkVolumeProperty()
    prop.SetInterpolationTypeToLinear()
    colour = vtk.vtkColorTransferFunction()
    opacity = vtk.vtkPiecewiseFunction()
    if args.mode == "mip":
        mapper.SetBlendModeToMaximumIntensity()
        # Ours: min(s * brightness, 1) where that reaches the threshold, black elsewhere.
        knee = min(1.0, 1.0 / args.brightness)
        cut = args.threshold / args.brightness
        colour.AddRGBPoint(0.0, 0, 0, 0)
        colour.AddRGBPoint(knee, 1, 1, 1)
        colour.AddRGBPoint(1.0, 1, 1, 1)
        opacity.AddPoint(0.0, 0)
        opacity.AddPoint(max(0.0, cut - 1e-4), 0)
        opacity.AddPoint(cut, 1)
        opacity.AddPoint(1.0, 1)
        prop.ShadeOff()
    else:
        mapper.SetBlendModeToComposite()
        table = np.fromfile(args.table, dtype=np.float32).reshape(-1, 4)
        n = len(table) - 1
        exponent = 1.0 + args.opacity_strength
        for i, (r, g, b, a) in enumerate(table):
            colour.AddRGBPoint(i / n, float(r), float(g), float(b))
            opacity.AddPoint(i / n, float(abs(a)) ** exponent)
        # Ours composites each sample's opacity as it is, whatever the step.
        prop.SetScalarOpacityUnitDistance(args.sample_distance * side)
        prop.ShadeOn()
        prop.SetAmbient(0.5)
        prop.SetDiffuse(0.7)
        prop.SetSpecular(0.0)
    prop.SetColor(colour)
    prop.SetScalarOpacity(opacity)

    volume = vtk.vtkVolume()
    volume.SetMapper(mapper)
    volume.SetProperty(prop)
    renderer = vtk.vtkRenderer()
    renderer.SetBackground(0, 0, 0)
    renderer.AddVolume(volume)
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetSize(args.size[0], args.size[1])
    window.AddRenderer(renderer)
    camera = renderer.GetActiveCamera()
    camera.SetViewAngle(args.fov)

    def place(frame):
        eye, up, _ = camera_in_model(args.rotation[0], args.rotation[1] + frame * args.step, args.rotation[2],
                                     args.distance)
        camera.SetPosition(*(eye * side))
        camera.SetFocalPoint(0.5 * side, 0.5 * side, 0.5 * side)
        camera.SetViewUp(*up)
        renderer.ResetCameraClippingRange()

    pixels = vtk.vtkUnsignedCharArray()

    def frame_and_read(frame):
        place(frame)
        window.Render()
        window.GetRGBACharPixelData(0, 0, args.size[0] - 1, args.size[1] - 1, 0, pixels)

    start = time.perf_counter()
    frame_and_read(0)
    first = time.perf_counter() - start
    if args.picture:
        rgba = numpy_support.vtk_to_numpy(pixels).reshape(args.size[1], args.size[0], 4)
        # Bottom row first and right-handed: turned to our top row first, our left to right.
        np.ascontiguousarray(rgba[::-1, ::-1, :3]).tofile(args.picture)
    start, cpu = time.perf_counter(), time.process_time()
    for f in range(1, args.frames + 1):
        frame_and_read(f)
    seconds, cpu = time.perf_counter() - start, time.process_time() - cpu
    renderer_name = window.ReportCapabilities().split("OpenGL renderer string:")[-1].split("\n")[0].strip()
    print(f"first_s={first:.3f}")
    print(f"renderer={renderer_name}")
    print(f"fps={args.frames / seconds:.4f}")
    # All of this process's threads, the software renderer's included.
    print(f"cpu_s={cpu / args.frames:.4f}")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    make = sub.add_parser("make")
    make.add_argument("raw")
    make.add_argument("dims", type=int, nargs=3)
    r = sub.add_parser("render")
    r.add_argument("--raw", required=True)
    r.add_argument("--dims", type=int, nargs=3, required=True)
    r.add_argument("--mode", choices=("mip", "shaded"), required=True)
    r.add_argument("--size", type=int, nargs=2, default=(512, 512))
    r.add_argument("--fov", type=float, default=45.0)
    r.add_argument("--rotation", type=float, nargs=3, default=(math.pi / 2, 0.0, 0.0))
    r.add_argument("--distance", type=float, default=-1.5)
    r.add_argument("--step", type=float, default=0.05, help="radians turned each frame")
    # A step along the ray as a share of the cube's side, as our windows' 1 / iterations.
    r.add_argument("--sample-distance", type=float, required=True)
    r.add_argument("--frames", type=int, default=5)
    r.add_argument("--brightness", type=float, default=1.2)
    r.add_argument("--threshold", type=float, default=0.1)
    r.add_argument("--table", help="float32 RGBA entries of the transfer function")
    r.add_argument("--opacity-strength", type=float, default=1.0)
    r.add_argument("--picture", help="where to write the warm-up frame as RGB bytes")
    args = parser.parse_args()
    if args.command == "make":
        make_phantom(args.raw, *args.dims)
    else:
        render(args)


if __name__ == "__main__":
    main()
