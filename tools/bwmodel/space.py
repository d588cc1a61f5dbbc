"""The game's axes inside Blender.

Everything in bwmodel is written in the game's own frame: metres, +X right, +Y up, +Z forward
(the muzzle), left-handed, with Euler angles in degrees applied Z, then X, then Y. Solids are
built with Blender's coordinates standing for the game's; only at export is the model turned
into Blender's frame (+Z up, right-handed), whose glTF export the engine's loader reads back
into the game's frame unchanged:

    game (x, y, z)  ->  Blender (-x, -z, y)  ->  glTF (-x, y, z)  ->  game (x, y, z)

Because that change of frame mirrors, meshes change their winding on the way (see to_blender).
"""
import math

from mathutils import Matrix, Quaternion, Vector

# Columns: where the game's X, Y and Z axes land in Blender.
GAME_TO_BLENDER = Matrix(((-1.0, 0.0, 0.0, 0.0),
                          (0.0, 0.0, -1.0, 0.0),
                          (0.0, 1.0, 0.0, 0.0),
                          (0.0, 0.0, 0.0, 1.0)))
BLENDER_TO_GAME = GAME_TO_BLENDER.inverted()


def euler_quaternion(degrees):
    """The game's rotation for Euler angles in degrees: Z first, then X, then Y."""
    x, y, z = (math.radians(a) for a in degrees)
    qx = Quaternion((1.0, 0.0, 0.0), x)
    qy = Quaternion((0.0, 1.0, 0.0), y)
    qz = Quaternion((0.0, 0.0, 1.0), z)
    return qy @ qx @ qz


def pose_matrix(position=(0.0, 0.0, 0.0), rotation=(0.0, 0.0, 0.0)):
    """A local pose in the game's frame as a 4x4 matrix (rotation as Euler degrees)."""
    m = euler_quaternion(rotation).to_matrix().to_4x4()
    m.translation = Vector(position)
    return m


def to_blender_matrix(game_matrix):
    """The same transform seen in Blender's frame (a proper rotation stays a proper rotation)."""
    return GAME_TO_BLENDER @ game_matrix @ BLENDER_TO_GAME


def to_blender(mesh, game_from_mesh=None):
    """Moves a mesh built in the game's frame into Blender's, keeping its faces' fronts outside.

    `game_from_mesh`, when given, is first undone: the vertices become local to that pose."""
    m = GAME_TO_BLENDER.copy()
    if game_from_mesh is not None:
        m = m @ game_from_mesh.inverted()
    mesh.transform(m)
    # The frame change is a mirror: turning every face round keeps the outside outside.
    mesh.flip_normals()
    mesh.update()
